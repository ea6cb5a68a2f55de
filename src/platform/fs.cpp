// What both systems share: the failing-write test seam.
#include <mutex>

#include "platform/fs.h"

namespace vestrant::platform {

namespace {
std::mutex g_fail_mutex;
std::string g_fail_part;
int g_fail_writes_before = 0;
}  // namespace

void SetWriteFailureForTesting(std::string path_part, int writes_before) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_fail_part = std::move(path_part);
  g_fail_writes_before = writes_before;
}

namespace detail {
bool WriteFailureSeamAllows(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  if (g_fail_part.empty() || path.find(g_fail_part) == std::string::npos) return true;
  if (g_fail_writes_before <= 0) return false;
  --g_fail_writes_before;
  return true;
}
}  // namespace detail

}  // namespace vestrant::platform
