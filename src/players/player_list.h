#pragma once
// The online player list beside the console: filled from the file the
// companion plugin writes on "vestrantplayerlist", with the operator actions
// of its popup menu.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tick_timer.h"
#include "base/ui.h"
#include "config/settings.h"
#include "platform/run_dir.h"
#include "players/list_reply.h"
#include "players/player_name.h"
#include "players/server_status.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "server/server_control.h"

namespace vestrant {

inline constexpr std::string_view kPlayerListCommand = "vestrantplayerlist";
// The server's own command, for servers without the plugin.
inline constexpr std::string_view kServerListCommand = "list";
inline constexpr std::string_view kPlayerListFile = "plugins/VestrantManager/playerlist.txt";
// Beyond this the plugin's file is no list of ours.
inline constexpr std::size_t kPlayerListFileLimit = std::size_t{1} << 20;
inline constexpr std::string_view kNoPlayerSelected =
    "\r\n[开服器信息] 操作失败。必须要选择一个玩家才可以进行操作。请重试！\r\n";

// The names in a player-list file, in file order. An entry that is no valid
// name (players/player_name.h) is left out.
std::vector<std::string> ParsePlayerList(std::string_view text);
// The text of a player-list file in the code page: a file that is valid
// UTF-8 is UTF-8 (the plugin writes UTF-8), any other is taken as the code
// page already (earlier plugins wrote the server's default encoding).
std::string PlayerListFileText(std::string_view bytes,
                               const platform::CodePage& code_page = platform::CodePage::System());

// The panel beside the console shown or hidden: the list and its caption, the
// console's width, and no stale names while hidden.
void SetPlayerPanelShown(Ui& ui, bool shown);

class PlayerList {
 public:
  struct Hooks {
    std::function<void(std::string_view)> send;
    std::function<void(std::string_view)> append_console;
    // The monitor panel's refresh, run after every player action.
    std::function<void()> refresh_monitor;
    // Whether the server has finished starting and runs.
    std::function<bool()> server_started;
    // Sends a list query, not again while the last one waits to be written
    // (a server that stops reading); `send` when empty.
    std::function<void(std::string_view)> send_query = nullptr;
    // Runs a closure on the GUI thread (the poster); from the reader thread.
    std::function<void(std::function<void()>)> post;
    // Runs a closure on a worker thread: the plugin's file is read there and
    // the result posted back. Without it the file is read where asked (tests).
    std::function<void(std::function<void()>)> run_off_gui = nullptr;
    // The number online as the panel shows it; -1 once it shows none (hidden).
    std::function<void(int)> count_shown = nullptr;
  };

  // `timer` is "玩家列表判断时钟".
  PlayerList(const RunDir& run_dir, Settings& settings, Ui& ui, TickTimer& timer, Hooks hooks);
  ~PlayerList();
  PlayerList(const PlayerList&) = delete;
  PlayerList& operator=(const PlayerList&) = delete;

  // One query per tick, and none while the last is unanswered: the plugin's
  // "vestrantplayerlist" (answered by its file), or for a run of a server
  // that has shown it has no plugin, the server's own "list".
  void RefreshTick();
  // For ServerControl::FilterLines: every launch starts with the plugin
  // again; the replies to the queries are not shown and give the names.
  ConsoleLineFilter LineFilter();
  // Whether this run of the server is asked with its own "list".
  bool UsesServerList() const { return use_server_list_; }
  // Timer ticks without the plugin's file, once the server has started, before
  // the server's "list" is used instead.
  static constexpr int kPluginPatienceTicks = 2;
  // The same for a server known ready only by its status answers: many
  // answer them while they still load the world and their plugins.
  static constexpr int kStatusPatienceTicks = 20;
  // "组合框1" chosen by the user: 0 shows the panel, 1 hides it.
  void OnSwitchChanged(int index);
  bool PanelShown() const { return panel_shown_; }
  // Shows or hides the panel; the start-up does it without writing the key.
  void Apply(bool shown, bool write_key);
  // Right click on "列表框1": the menu "列表".
  void OnRightClick();

  // The server answered the status query: it is ready, whatever its start-up
  // line said; its count (and sample names) show while neither the plugin
  // nor "list" has given a list in this run.
  void OnServerStatus(const ServerStatus& status);
  // Runs on the GUI thread whenever a query of the list is answered (the
  // plugin's file, a reply to "list", the unknown-command reply).
  void OnAnswered(std::function<void()> fn) { on_answered_ = std::move(fn); }
  // Whether this run's start-up is over: the "Done" line, or a status answer.
  bool ServerReady() const { return shared_->server_ready.load() || status_ready_; }

  static const std::vector<std::string>& MenuEntries();
  static constexpr int kPeriodMs = 3000;

 private:
  // What the reader thread and the GUI thread share; outlives the list in
  // the closures the reader posts.
  struct Shared {
    ManagerQueryFilter filter;
    std::atomic<bool> server_ready{false};  // the server's "Done (…)!" line was seen
    std::atomic<bool> alive{true};
  };
  // `timed`: a tick of the timer, which measures the plugin's patience; a
  // refresh the user asked for does not.
  void Refresh(bool timed);
  void NewRun();
  void AskPlugin(bool timed);
  // The plugin's file, taken away once read; none when there is none or it
  // cannot be read (`why` says which). Any thread.
  static std::optional<std::string> ReadPluginFile(const std::string& file, platform::ReadFailure& why);
  void OnPluginFile(std::optional<std::string> text, platform::ReadFailure why, bool timed);
  void AskServer();
  // Through `send_query` when there is one.
  void SendQuery(std::string_view command);
  void UseServerList();
  void ShowNames(const std::vector<std::string>& names);
  void ShowNames(const std::vector<std::string>& names, int count);
  void RunMenuEntry(int entry);
  void SendForSelected(std::string_view word);
  int Selected();

  const RunDir& run_dir_;
  Settings& settings_;
  Ui& ui_;
  TickTimer& timer_;
  Hooks hooks_;
  bool panel_shown_ = true;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  bool use_server_list_ = false;
  bool plugin_answers_ = false;    // its file was seen in this run
  bool plugin_query_out_ = false;  // a query waits for its file
  int plugin_silent_ticks_ = 0;
  bool plugin_read_pending_ = false;  // a worker reads the plugin's file
  bool bad_file_said_ = false;        // this run's unreadable file was said
  unsigned run_no_ = 0;               // counts the runs of the server
  bool list_answers_ = false;         // a reply to "list" was seen in this run
  bool status_ready_ = false;         // the server answered the status query in this run
  std::function<void()> on_answered_;
};

}  // namespace vestrant
