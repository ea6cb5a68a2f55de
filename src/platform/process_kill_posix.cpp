#include "platform/process_kill.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/bytes.h"
#include "platform/fs.h"

namespace vestrant::platform {

std::vector<std::string> JavaProcessNames() { return {"java"}; }

bool KillProcessByName(std::string_view name) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  const std::string wanted = ToLowerAscii(name);
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  bool killed = false;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (!end || *end != '\0' || pid <= 0 || pid == self) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != me) continue;
    std::string comm;
    if (!ReadWholeFile(dir + "/comm", comm)) continue;
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
    if (ToLowerAscii(comm) != wanted) continue;
    killed = ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
    break;
  }
  ::closedir(proc);
  return killed;
}

std::uint64_t ProcessStartTime(std::int64_t pid) {
  if (pid <= 0) return 0;
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return 0;
  // The name in brackets may hold blanks and brackets itself; the fields
  // after the last ')' are the state (3rd field) and what follows.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::size_t at = close + 1;
  while (at < stat.size()) {
    while (at < stat.size() && stat[at] == ' ') ++at;
    std::size_t end = stat.find(' ', at);
    if (end == std::string::npos) end = stat.size();
    if (end > at) fields.push_back(stat.substr(at, end - at));
    at = end;
  }
  // State first (field 3); the start time in clock ticks after boot is field 22.
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return 0;
  return std::strtoull(fields[19].c_str(), nullptr, 10);
}

bool KillProcessTree(std::int64_t pid) {
  if (pid <= 0) return false;
  const auto p = static_cast<pid_t>(pid);
  // The manager starts its server as the leader of a process group of its own.
  if (::getpgid(p) == p && ::kill(-p, SIGKILL) == 0) return true;
  return ::kill(p, SIGKILL) == 0;
}

}  // namespace vestrant::platform
