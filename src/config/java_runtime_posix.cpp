// There is no registry here: the runtime is the one JAVA_HOME names, or else
// the "java" the shell would find on PATH, followed to the real file so that
// its "bin" folder is the runtime's own and not /usr/bin.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "base/bytes.h"
#include "config/java_runtime.h"
#include "platform/fs.h"

extern char** environ;

namespace vestrant {

namespace {

// A runtime that does not answer "-version" in this time is taken as broken.
constexpr int kVersionTimeoutMs = 5000;
constexpr std::size_t kMaxOutput = 64 * 1024;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

// Everything the launcher prints for "-version" (on its error stream), or
// empty when it cannot be run or does not succeed.
std::string RunVersion(const std::string& java) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::string arg0 = java;
  std::string arg1 = "-version";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, java.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return {};
  }

  std::string out;
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kVersionTimeoutMs);
  for (;;) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() < kMaxOutput) out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out;
}

// The version on the first line of the "-version" output: the quoted part
// when there is one ("openjdk version "17.0.9" ..."), else the whole line.
// The JVM's own notes about options it picked up come first and are skipped.
std::string VersionFromOutput(std::string_view output) {
  for (const std::string& raw : Split(output, "\n")) {
    std::string_view line = TrimBlanks(raw);
    if (!line.empty() && line.back() == '\r') line = TrimBlanks(line.substr(0, line.size() - 1));
    if (line.empty() || StartsWith(line, "Picked up ")) continue;
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close != std::string_view::npos && close > open + 1) {
      return std::string(line.substr(open + 1, close - open - 1));
    }
    return std::string(line);
  }
  return {};
}

JavaRuntimeInfo Probe(const std::string& launcher, std::string bin_dir) {
  JavaRuntimeInfo info;
  info.version = VersionFromOutput(RunVersion(launcher));
  if (!info.version.empty()) info.binDir = std::move(bin_dir);
  return info;
}

std::string FindOnPath() {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  for (const std::string& entry : Split(path, ":")) {
    // An empty entry means the current folder, as for the shell.
    const std::string candidate = (entry.empty() ? std::string(".") : entry) + "/java";
    if (IsExecutableFile(candidate)) return RealPath(candidate);
  }
  return {};
}

}  // namespace

std::string_view JavaLauncherName() { return "java"; }

bool IsWow64() { return false; }

std::string ReadRegistryString64(std::string_view, std::string_view, std::string_view) { return {}; }
std::string ReadRegistryString32(std::string_view, std::string_view, std::string_view) { return {}; }

JavaRuntimeInfo DetectJavaRuntime() {
  if (const char* home_env = std::getenv("JAVA_HOME"); home_env && *home_env) {
    std::string home = home_env;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string bin = home + "/bin/";
    if (IsExecutableFile(bin + "java")) {
      JavaRuntimeInfo info = Probe(bin + "java", bin);
      if (!info.binDir.empty()) return info;
    }
  }
  const std::string real = FindOnPath();
  if (real.empty()) return {};
  return Probe(real, real.substr(0, real.rfind('/') + 1));
}

std::vector<JavaRuntimeInfo> DetectJavaRuntimes() {
  std::vector<std::string> launchers;
  if (const char* home_env = std::getenv("JAVA_HOME"); home_env && *home_env) {
    launchers.push_back(RealPath(std::string(home_env) + "/bin/java"));
  }
  launchers.push_back(FindOnPath());
  // Where the system's packages put their runtimes.
  const std::string jvm = "/usr/lib/jvm/";
  for (const std::string& name : platform::ListDirectory(jvm)) {
    launchers.push_back(RealPath(jvm + name + "/bin/java"));
  }
  std::vector<JavaRuntimeInfo> found;
  std::vector<std::string> seen;
  for (const std::string& launcher : launchers) {
    if (launcher.empty() || !IsExecutableFile(launcher)) continue;
    bool known = false;
    for (const std::string& s : seen) known = known || s == launcher;
    if (known) continue;
    seen.push_back(launcher);
    JavaRuntimeInfo info = Probe(launcher, launcher.substr(0, launcher.rfind('/') + 1));
    if (!info.binDir.empty()) found.push_back(std::move(info));
  }
  return found;
}

}  // namespace vestrant
