#pragma once
// The manager's command line, the same for every front end.
#include <memory>
#include <string>

#include "platform/run_lock.h"

namespace vestrant {

inline constexpr const char* kUsage =
    "vestrant [--run-dir DIR]\n  --run-dir DIR   use DIR instead of the executable's folder for every file\n";

// Shown, followed by the directory, when the run directory does not exist.
inline constexpr const char* kRunDirMissing = "运行目录不存在：";

struct StartOptions {
  // The run directory: the one named, or the executable's folder.
  std::string run_dir;
  bool show_usage = false;
};

StartOptions ParseStartOptions(int argc, const char* const* argv);

// The lock file in the run directory that one manager at a time holds.
inline constexpr const char* kRunLockFile = "vestrant.lock";
// Shown, followed by the directory, when another manager runs there.
inline constexpr const char* kRunDirInUse = "已有一个开服器正在此目录中运行，不能再打开一个：";
// Shown, followed by the lock file's path, when it cannot be made or locked.
inline constexpr const char* kRunLockFailed = "无法锁定运行目录中的锁文件，开服器无法启动：";

// The run directory's lock, held until it goes; none when another manager
// holds it or it cannot be taken, with `refusal` saying so.
std::unique_ptr<platform::RunDirLock> LockRunDir(const std::string& run_dir, std::string& refusal);

}  // namespace vestrant
