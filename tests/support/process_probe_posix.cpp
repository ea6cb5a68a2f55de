/*
 * Answers the process questions from /proc, where each process, descriptor and thread appears as a
 * directory entry.
 */
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/process_probe.h"

namespace vestrant::testing {

// In "42 (my app) S 1" the last ')' is at index 10 and the state at 12. Searching from the end
// also copes with a ')' in the name. A process that is gone reads as empty text and so counts as
// not alive.
bool ProcessAlive(std::int64_t pid) {
  // The state follows the name in brackets, which may hold blanks itself.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream s;
  s << in.rdbuf();
  const std::string stat = s.str();
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

// A zombie keeps its /proc entry, so it is neither alive nor reaped.
bool ProcessReaped(std::int64_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// The descriptor opened to read the directory is counted too; it adds the same one to each call,
// so differences between calls stay right.
std::int64_t OpenHandleCount() {
  std::int64_t count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') ++count;
    }
    closedir(d);
  }
  return count;
}

std::int64_t ThreadCount() {
  std::int64_t count = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') ++count;
    }
    closedir(d);
  }
  return count;
}

const std::int64_t kOpenHandleSlack = 0;
const bool kChildCountsItsDescriptors = true;
const bool kChildWindows = false;

}  // namespace vestrant::testing
