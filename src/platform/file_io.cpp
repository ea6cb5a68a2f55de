// What both systems share: the full-disk test seam.
#include <mutex>

#include "platform/file_io.h"

namespace vestrant::platform {

namespace {
// Held by both functions below, so the path part and its remaining allowance change together.
std::mutex g_seam_mutex;
std::string g_seam_part;
std::uint64_t g_seam_left = 0;
}  // namespace

void SetDiskFullAfterForTesting(std::string path_part, std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(g_seam_mutex);
  g_seam_part = std::move(path_part);
  g_seam_left = bytes;
}

namespace detail {
bool DiskFullSeamAllows(const std::string& path, std::size_t size) {
  std::lock_guard<std::mutex> lock(g_seam_mutex);
  if (g_seam_part.empty() || path.find(g_seam_part) == std::string::npos) return true;
  if (size > g_seam_left) {
    // With 10 bytes left, a write of 6 leaves 4; a write of 5 is then refused and empties the
    // allowance, so even 1 byte fails afterwards.
    g_seam_left = 0;
    return false;
  }
  g_seam_left -= size;
  return true;
}
}  // namespace detail

}  // namespace vestrant::platform
