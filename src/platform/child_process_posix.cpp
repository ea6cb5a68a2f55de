#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "base/command_line.h"
#include "platform/secret_env.h"

namespace vestrant::platform {

struct ChildProcess::Impl {
  pid_t pid = 0;
  int in_write = -1;  // our end of the child's standard input
  int out_read = -1;  // our end of the child's standard output and error
  std::mutex state_mutex;
  bool exited = false;
  std::optional<int> exit_code;  // once reaped by us
  bool in_nonblocking = false;   // used by the one writer thread only

  ~Impl() {
    if (in_write >= 0) ::close(in_write);
    if (out_read >= 0) ::close(out_read);
    // Reap it if it is already gone; a child that runs on is left alone.
    if (pid > 0 && !exited) ::waitpid(pid, nullptr, WNOHANG);
  }
};

namespace {

// How often a blocked write looks whether it should give up.
constexpr int kWritePollMs = 100;

// A write into the pipe of a child that has exited must fail, not kill us.
void IgnoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

void CloseBoth(int fds[2]) {
  if (fds[0] >= 0) ::close(fds[0]);
  if (fds[1] >= 0) ::close(fds[1]);
  fds[0] = fds[1] = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChildProcess::~ChildProcess() = default;

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& command_line, const std::string& workdir,
                                                  int /*show_window*/) {
  IgnoreBrokenPipes();
  std::vector<std::string> args = SplitCommandLine(command_line);
  if (args.empty() || args[0].empty()) return nullptr;

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    CloseBoth(in_pipe);
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The manager's environment without its secrets: the server runs plugins.
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  // The child's ends are the child's now.
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (rc != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    return nullptr;
  }
  // Reads that do not wait let the reader take a flood with one call a read.
  const int out_flags = ::fcntl(out_pipe[0], F_GETFL);
  if (out_flags >= 0) ::fcntl(out_pipe[0], F_SETFL, out_flags | O_NONBLOCK);
  auto impl = std::make_unique<Impl>();
  impl->pid = pid;
  impl->in_write = in_pipe[1];
  impl->out_read = out_pipe[0];
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

bool ChildProcess::Write(std::string_view bytes) {
  static const std::atomic<bool> never{false};
  return Write(bytes, never);
}

bool ChildProcess::Write(std::string_view bytes, const std::atomic<bool>& cancel) {
  // Our end never blocks: a full pipe is waited on in short polls, so a
  // writer can be told to give up.
  if (!impl_->in_nonblocking) {
    const int flags = ::fcntl(impl_->in_write, F_GETFL);
    if (flags >= 0) ::fcntl(impl_->in_write, F_SETFL, flags | O_NONBLOCK);
    impl_->in_nonblocking = true;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(impl_->in_write, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (cancel.load()) return false;
      pollfd w{impl_->in_write, POLLOUT, 0};
      if (::poll(&w, 1, kWritePollMs) < 0 && errno != EINTR) return false;
      if (w.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
      continue;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> ChildProcess::TryRead(std::size_t max_bytes) {
  std::string buf(max_bytes, '\0');
  for (;;) {
    ssize_t n = ::read(impl_->out_read, buf.data(), max_bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    if (n <= 0) return std::string();
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
}

std::string ChildProcess::Read(std::size_t max_bytes) {
  // Our end does not block (TryRead): wait for output, then take it.
  for (;;) {
    std::optional<std::string> got = TryRead(max_bytes);
    if (got) return *got;
    pollfd p{impl_->out_read, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return {};
  }
}

bool ChildProcess::WaitReadable(int timeout_ms) {
  pollfd p{impl_->out_read, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

bool ChildProcess::IsRunning() {
  std::lock_guard<std::mutex> lock(impl_->state_mutex);
  if (impl_->pid <= 0 || impl_->exited) return false;
  int status = 0;
  pid_t r = ::waitpid(impl_->pid, &status, WNOHANG);
  if (r == impl_->pid || (r < 0 && errno == ECHILD)) {
    impl_->exited = true;
    if (r == impl_->pid && WIFEXITED(status)) impl_->exit_code = WEXITSTATUS(status);
    if (r == impl_->pid && WIFSIGNALED(status)) impl_->exit_code = 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

bool ChildProcess::WaitExit(int timeout_ms) {
  // A child of ours has no descriptor to wait on here: look, and nap between looks.
  constexpr int kNapMs = 50;
  for (int waited = 0;; waited += kNapMs) {
    if (!IsRunning()) return true;
    if (waited >= timeout_ms) return false;
    ::usleep(static_cast<useconds_t>(std::min(kNapMs, timeout_ms - waited)) * 1000);
  }
}

std::int64_t ChildProcess::Pid() const { return impl_->pid; }

std::optional<int> ChildProcess::ExitCode() {
  if (IsRunning()) return std::nullopt;
  std::lock_guard<std::mutex> lock(impl_->state_mutex);
  return impl_->exit_code;
}

bool ChildProcess::Terminate() {
  if (!IsRunning()) return false;
  bool ok = ::kill(-impl_->pid, SIGKILL) == 0;
  if (!ok) ok = ::kill(impl_->pid, SIGKILL) == 0;
  return ok;
}

std::uintptr_t ChildProcess::MainWindow() { return 0; }

bool ChildProcess::PostTextToWindow(std::uintptr_t /*window*/, std::string_view /*text*/) { return false; }

}  // namespace vestrant::platform
