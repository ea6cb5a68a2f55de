#include "platform/run_dir.h"

#include "platform/fs.h"

namespace vestrant {

RunDir::RunDir(std::string dir) : dir_(std::move(dir)) {
  const std::string_view sep = platform::PathSeparator();
  while (dir_.size() > 1 && (dir_.back() == '/' || dir_.back() == sep.back())) dir_.pop_back();
}

std::string RunDir::File(std::string_view relative) const {
  std::string out = dir_;
  const std::string_view sep = platform::PathSeparator();
  out.append(sep);
  for (char c : relative) {
    if (c == '/') {
      out.append(sep);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace vestrant
