#include "platform/process_kill.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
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

namespace {

// The fields of /proc/<pid>/stat after the name in brackets (which may hold
// blanks and brackets itself): the state (3rd field) first.
std::vector<std::string> StatFields(std::int64_t pid) {
  std::vector<std::string> fields;
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return fields;
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return fields;
  std::size_t at = close + 1;
  while (at < stat.size()) {
    while (at < stat.size() && stat[at] == ' ') ++at;
    std::size_t end = stat.find(' ', at);
    if (end == std::string::npos) end = stat.size();
    if (end > at) fields.push_back(stat.substr(at, end - at));
    at = end;
  }
  return fields;
}

// The start time in clock ticks after boot is field 22; the parent field 4.
std::uint64_t StartOf(const std::vector<std::string>& fields) {
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return 0;
  return std::strtoull(fields[19].c_str(), nullptr, 10);
}

std::string ReadLink(const std::string& path) {
  char buf[PATH_MAX + 1];
  const ssize_t n = ::readlink(path.c_str(), buf, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::atomic<detail::EndProcessFn> g_end{&detail::EndProcess};

bool EndIfStill(std::int64_t pid, std::uint64_t started) {
  // Looked at again just before: an id reused meanwhile is left alone.
  if (pid <= 1 || ProcessStartTime(pid) != started) return false;
  return g_end.load()(pid);
}

}  // namespace

std::uint64_t ProcessStartTime(std::int64_t pid) {
  if (pid <= 0) return 0;
  return StartOf(StatFields(pid));
}

std::string ProcessImage(std::int64_t pid) {
  if (pid <= 0) return {};
  return ReadLink("/proc/" + std::to_string(pid) + "/exe");
}

bool KillProcessAndDescendants(std::int64_t pid, std::uint64_t started) {
  if (pid <= 1 || started == 0 || ProcessStartTime(pid) != started) return false;
  // Every process with its parent and start time, then the tree below `pid`:
  // a process that started before its supposed parent had another parent of
  // that id.
  struct Proc {
    std::int64_t pid, parent;
    std::uint64_t started;
  };
  std::vector<Proc> all;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* e = ::readdir(proc)) {
      char* end = nullptr;
      const long id = std::strtol(e->d_name, &end, 10);
      if (!end || *end != '\0' || id <= 1 || id == pid) continue;
      const std::vector<std::string> f = StatFields(id);
      const std::uint64_t s = StartOf(f);
      if (s == 0 || f.size() < 2) continue;
      all.push_back({id, std::strtol(f[1].c_str(), nullptr, 10), s});
    }
    ::closedir(proc);
  }
  std::vector<Proc> tree = {{pid, 0, started}};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const Proc& p : all) {
      if (p.parent != tree[i].pid || p.started < tree[i].started) continue;
      bool seen = false;
      for (const Proc& t : tree) seen = seen || t.pid == p.pid;
      if (!seen) tree.push_back(p);
    }
  }
  // Only below a process that is still the one asked for.
  if (!EndIfStill(pid, started)) return false;
  for (std::size_t i = 1; i < tree.size(); ++i) EndIfStill(tree[i].pid, tree[i].started);
  return true;
}

namespace detail {

ProcessFacts ReadProcessFacts(std::int64_t pid) {
  ProcessFacts facts;
  if (pid <= 0) return facts;
  facts.started = ProcessStartTime(pid);
  if (facts.started == 0) return facts;
  const std::string dir = "/proc/" + std::to_string(pid);
  // The owner of /proc/<pid> is the process's effective user.
  struct stat st;
  facts.same_user = ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid();
  facts.directory = ReadLink(dir + "/cwd");
  facts.image = ReadLink(dir + "/exe");
  facts.readable = !facts.directory.empty() && !facts.image.empty();
  // A second look: the facts belong to the process of that start time.
  if (ProcessStartTime(pid) != facts.started) facts = ProcessFacts{};
  return facts;
}

std::string ComparablePath(const std::string& path) {
  char buf[PATH_MAX + 1];
  if (path.empty() || !::realpath(path.c_str(), buf)) return {};
  return buf;
}

bool EndProcess(std::int64_t pid) { return pid > 1 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

void SetEndProcessForTesting(EndProcessFn fn) { g_end.store(fn ? fn : &EndProcess); }

}  // namespace detail

}  // namespace vestrant::platform
