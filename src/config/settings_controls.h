#pragma once
// Handles of the controls of the settings page, the custom-argument page and
// the home page; their rules are in settings_page, startup and
// server/watchdogs.
#include "base/ui.h"

namespace vestrant::settings_ui {

// Home page.
inline constexpr ControlId kDisplay{"显示"};
inline constexpr ControlId kRunTile{"运行标签"};
inline constexpr ControlId kAboutTile{"关于"};
// The server's state (server/server_control.h, HomeStateText).
inline constexpr ControlId kServerState{"首页服务器状态"};

// Settings page, launch group.
inline constexpr ControlId kJavaPath{"编辑j"};
inline constexpr ControlId kBrowseJava{"按钮4"};
// Which Java will run the server, and why.
inline constexpr ControlId kJavaChoice{"java选择说明"};
inline constexpr ControlId kJarName{"编辑d"};
inline constexpr ControlId kClearJar{"按钮6"};
inline constexpr ControlId kSearchJar{"按钮17"};
inline constexpr ControlId kMaxMemory{"最大内存"};
inline constexpr ControlId kMinMemory{"最小内存"};
inline constexpr ControlId kRecommend{"按钮11"};
inline constexpr ControlId kAutoStart{"自动启动"};
inline constexpr ControlId kViewArguments{"按19"};
inline constexpr ControlId kSave{"按钮7"};
inline constexpr ControlId kReset{"初始化"};
// Items in the order of kEncodingChoices (config/settings.h).
inline constexpr ControlId kOutEncoding{"输出编码组合框"};
inline constexpr ControlId kInEncoding{"输入编码组合框"};

// Settings page, network row: saved as they are edited.
inline constexpr ControlId kIpPage{"公网IP查询页"};
inline constexpr ControlId kPingHost{"Ping主机"};

// Settings page, guard group.
inline constexpr ControlId kCrashRestart{"重启机制"};
inline constexpr ControlId kCrashRestartRunning{"自动崩溃启动"};
inline constexpr std::string_view kCrashRestartRunningCaption = "自动重新启动机制运行中....";
inline constexpr ControlId kMemoryAlarm{"内存警报"};
inline constexpr ControlId kAlarmThreshold{"警报抵制内存"};
inline constexpr ControlId kAlarmAction{"内存警报组合K"};
// "HangMinutes": the hang watchdog's minutes.
inline constexpr ControlId kHangMinutes{"卡死判定分钟"};

// Custom-argument page.
inline constexpr ControlId kArguments{"参数"};
inline constexpr ControlId kConfirmArguments{"按钮15"};
inline constexpr ControlId kResetArguments{"按钮18"};
inline constexpr ControlId kBackFromArguments{"按钮16"};

}  // namespace vestrant::settings_ui
