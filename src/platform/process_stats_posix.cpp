#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process_stats.h"

namespace vestrant::platform {

namespace {
bool ReadProcFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  out.clear();
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return !out.empty();
}

// Space-separated fields of a text; `index` 0 is the first.
bool Field(std::string_view text, int index, long long& value) {
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return false;
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (i == index) {
      std::string field(text.substr(pos, end - pos));
      char* stop = nullptr;
      value = std::strtoll(field.c_str(), &stop, 10);
      return stop != field.c_str();
    }
    pos = end;
  }
}
}  // namespace

bool QueryProcessStats(std::int64_t pid, ProcessStats& out) {
  if (pid <= 0) return false;
  const std::string dir = "/proc/" + std::to_string(pid) + "/";
  std::string stat, statm;
  if (!ReadProcFile(dir + "stat", stat) || !ReadProcFile(dir + "statm", statm)) return false;
  // "pid (name) state ppid ...": the name may hold blanks and brackets, so
  // the fields are counted from the last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  const std::string_view rest = std::string_view(stat).substr(close + 1);
  // After the name: state is field 3, utime 14, stime 15, starttime 22.
  long long utime = 0, stime = 0, start = 0, resident_pages = 0;
  if (!Field(rest, 14 - 3, utime) || !Field(rest, 15 - 3, stime) || !Field(rest, 22 - 3, start)) return false;
  if (!Field(statm, 1, resident_pages)) return false;
  // A process that has ended but is not yet reaped is no longer running.
  const std::size_t state = rest.find_first_not_of(' ');
  if (state == std::string_view::npos || rest[state] == 'Z' || rest[state] == 'X') return false;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (ticks <= 0 || page <= 0) return false;
  out.cpu_time_us = (utime + stime) * 1000000LL / ticks;
  out.resident_bytes = resident_pages * page;
  out.start_mark = start;
  return true;
}

std::int64_t CurrentProcessId() { return ::getpid(); }

int ProcessorCount() {
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace vestrant::platform
