#pragma once
// The folder shortcuts: the server's folders opened in the system's file
// manager.
#include <functional>
#include <string>
#include <string_view>

#include "base/ui.h"
#include "platform/run_dir.h"

namespace vestrant {

enum class FolderShortcut { kServer, kPlugins, kLogs, kWorld };

namespace folders {
inline constexpr std::string_view kServerCaption = "打开服务器目录";
inline constexpr std::string_view kPluginsCaption = "插件目录";
inline constexpr std::string_view kLogsCaption = "日志目录";
inline constexpr std::string_view kWorldCaption = "世界目录";

inline constexpr std::string_view kMissing = "文件夹不存在：";
inline constexpr std::string_view kOpenFailed = "无法打开文件夹：";

inline constexpr std::string_view kDefaultLevelName = "world";

// Their buttons on the resources page.
inline constexpr ControlId kServerButton{"打开服务器目录"};
inline constexpr ControlId kPluginsButton{"插件目录"};
inline constexpr ControlId kLogsButton{"日志目录"};
inline constexpr ControlId kWorldButton{"世界目录"};
}  // namespace folders

std::string_view FolderCaption(FolderShortcut which);

// The world's folder name: `level-name` of server.properties as the server
// reads it (a server writes "\u4E16\u754C" for "世界"), or "world" when it
// is not set.
std::string LevelName(const RunDir& run_dir);

// The folder a shortcut stands for.
std::string FolderPath(const RunDir& run_dir, FolderShortcut which);

using FolderOpener = std::function<bool(const std::string& path)>;

// Opens the folder. Empty when it was handed to the file manager; else the
// text to show the user (the folder is missing, or could not be opened).
std::string OpenFolderShortcut(const RunDir& run_dir, FolderShortcut which, const FolderOpener& open = {});

}  // namespace vestrant
