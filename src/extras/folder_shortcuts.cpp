#include "extras/folder_shortcuts.h"

#include "base/bytes.h"
#include "platform/local_system.h"
#include "platform/desktop.h"
#include "platform/fs.h"
#include "properties/properties_file.h"

namespace vestrant {

namespace {
bool IsAbsolute(std::string_view path) {
  if (path.starts_with('/') || path.starts_with('\\')) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

std::string_view FolderCaption(FolderShortcut which) {
  switch (which) {
    case FolderShortcut::kServer:
      return folders::kServerCaption;
    case FolderShortcut::kPlugins:
      return folders::kPluginsCaption;
    case FolderShortcut::kLogs:
      return folders::kLogsCaption;
    case FolderShortcut::kWorld:
      return folders::kWorldCaption;
  }
  return {};
}

std::string LevelName(const RunDir& run_dir) {
  const std::string name = ReadPropertyValue(run_dir, "level-name");
  return name.empty() ? std::string(folders::kDefaultLevelName) : name;
}

std::string FolderPath(const RunDir& run_dir, FolderShortcut which) {
  switch (which) {
    case FolderShortcut::kServer:
      return run_dir.Path();
    case FolderShortcut::kPlugins:
      return run_dir.File("plugins");
    case FolderShortcut::kLogs:
      return run_dir.File("logs");
    case FolderShortcut::kWorld: {
      const std::string level = LevelName(run_dir);
      // The server takes an absolute name as it is, as Java's File does.
      return IsAbsolute(level) ? level : run_dir.File(level);
    }
  }
  return run_dir.Path();
}

std::string OpenFolderShortcut(const RunDir& run_dir, FolderShortcut which, const FolderOpener& open) {
  const std::string path = FolderPath(run_dir, which);
  if (!platform::IsDirectory(path)) return std::string(folders::kMissing) + path;
  const bool opened = open ? open(path) : platform::OpenFolder(path);
  return opened ? std::string() : std::string(folders::kOpenFailed) + path;
}

}  // namespace vestrant
