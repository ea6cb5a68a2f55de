#include "app/start_options.h"

#include <string_view>

#include "platform/fs.h"

namespace vestrant {

StartOptions ParseStartOptions(int argc, const char* const* argv) {
  StartOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--run-dir" && i + 1 < argc) {
      options.run_dir = argv[++i];
    } else if (arg == "--help") {
      options.show_usage = true;
    }
  }
  if (options.run_dir.empty()) options.run_dir = platform::ExecutableDirectory();
  return options;
}

}  // namespace vestrant
