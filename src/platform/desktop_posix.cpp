#include "platform/desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "platform/secret_env.h"

namespace vestrant::platform {

namespace {
// The desktop's opener, found on PATH as a shell would, but never run by one.
std::string FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

bool StartDetached(const std::string& program, const std::string& argument) {
  const std::string exe = FindOnPath(program);
  if (exe.empty()) return false;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Its own session: it outlives a stop of the server and of the manager.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  // Without the manager's secrets.
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // Reaped in the background, so the caller never waits and no zombie stays.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
}  // namespace

bool OpenFileInEditor(const std::string& path) {
  // A name starting with "-" would be taken for an option.
  return StartDetached("xdg-open", path.starts_with('-') ? "./" + path : path);
}

bool OpenUrl(const std::string& url) {
  // The opener runs programs as readily as it opens pages: web addresses only.
  const std::string lower = ToLowerAscii(url);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) return false;
  return StartDetached("xdg-open", url);
}

}  // namespace vestrant::platform
