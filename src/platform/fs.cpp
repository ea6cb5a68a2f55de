// What both systems share: the whole-file reads over the checked one, and
// the failing-write test seam.
#include <mutex>

#include "platform/fs.h"

namespace vestrant::platform {

namespace {
// Guards the part and the count together, so two writes at once cannot both use up the last one
// allowed.
std::mutex g_fail_mutex;
std::string g_fail_part;
int g_fail_writes_before = 0;
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) {
  return ReadFileChecked(path, out, kReadWholeLimit, true);
}

bool ReadRunDirFile(const std::string& path, std::string& out, std::size_t limit, ReadFailure* why) {
  return ReadFileChecked(path, out, limit, false, why);
}

// With no default case, a compiler can warn when a new reason has no text. kOther leaves the
// switch for the general text at the end. The views point at string literals and stay valid.
std::string_view ReadFailureText(ReadFailure why) {
  switch (why) {
    case ReadFailure::kNone:
      return "";
    case ReadFailure::kNotFound:
      return "文件不存在";
    case ReadFailure::kLink:
      return "它是一个链接，不会被读取";
    case ReadFailure::kNotRegular:
      return "它不是普通文件（可能是管道或设备），不会被读取";
    case ReadFailure::kTooLarge:
      return "文件过大";
    case ReadFailure::kOther:
      break;
  }
  return "无法读取";
}

void SetWriteFailureForTesting(std::string path_part, int writes_before) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_fail_part = std::move(path_part);
  g_fail_writes_before = writes_before;
}

namespace detail {
bool WriteFailureSeamAllows(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  if (g_fail_part.empty() || path.find(g_fail_part) == std::string::npos) return true;
  // With a count of 2, two writes to matching paths pass and the third fails, as do later ones
  // until the seam is set again.
  if (g_fail_writes_before <= 0) return false;
  --g_fail_writes_before;
  return true;
}
}  // namespace detail

}  // namespace vestrant::platform
