/*
 * Turns the command line into StartOptions and takes the lock of the run directory, which must be
 * known first because the lock file lies in it.
 */
#include "app/start_options.h"

#include <string_view>

#include "platform/fs.h"

namespace vestrant {

StartOptions ParseStartOptions(int argc, const char* const* argv) {
  StartOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A trailing --run-dir without a value is ignored; when it is given twice, the last one wins.
    if (arg == "--run-dir" && i + 1 < argc) {
      options.run_dir = argv[++i];
    } else if (arg == "--help") {
      options.show_usage = true;
    }
  }
  if (options.run_dir.empty()) options.run_dir = platform::ExecutableDirectory();
  return options;
}

// On success `refusal` is left untouched, so the caller's text stays as it was.
std::unique_ptr<platform::RunDirLock> LockRunDir(const std::string& run_dir, std::string& refusal) {
  const std::string path = run_dir + std::string(platform::PathSeparator()) + kRunLockFile;
  platform::RunDirLock::Result result = platform::RunDirLock::Result::kFailed;
  std::unique_ptr<platform::RunDirLock> lock = platform::RunDirLock::TryTake(path, result);
  if (result == platform::RunDirLock::Result::kHeld) refusal = kRunDirInUse + run_dir;
  if (result == platform::RunDirLock::Result::kFailed) refusal = kRunLockFailed + path;
  return lock;
}

}  // namespace vestrant
