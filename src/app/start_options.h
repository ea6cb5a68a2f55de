#pragma once
// The manager's command line, the same for every front end.
#include <string>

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

}  // namespace vestrant
