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

}  // namespace vestrant::platform
