#pragma once
// Handles of the console page's controls; their rules are in server_control
// (launch, stop, kill, commands), console_text (the console box) and
// players/player_list (the player panel).
#include "base/ui.h"

namespace vestrant::console_page {

inline constexpr ControlId kStatus{"状态"};
inline constexpr ControlId kConsole{"信息EX"};
inline constexpr ControlId kPlayersCaption{"标签玩家"};
inline constexpr ControlId kPlayers{"列表框1"};
inline constexpr ControlId kPlayersSwitch{"组合框1"};
inline constexpr ControlId kPlayersMenu{"列表"};
inline constexpr ControlId kCommandBox{"命令框"};
inline constexpr ControlId kSend{"发送"};
inline constexpr ControlId kStart{"开服"};
inline constexpr ControlId kStop{"关服"};
inline constexpr ControlId kKill{"强关"};
// The server's own status (its answer to the status query).
inline constexpr ControlId kServerStatus{"服务器状态"};

inline constexpr int kPageIndex = 1;

}  // namespace vestrant::console_page
