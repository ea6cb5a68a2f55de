#pragma once
// One child program with its standard input on one pipe and its standard
// output and error on another. Knows nothing of what the child is.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vestrant::platform {

class ChildProcess {
 public:
  // Starts the command line with `workdir` as the child's directory. On
  // Windows the line goes to CreateProcess unchanged; elsewhere it is split by
  // the Windows rules (base/command_line.h) and run without a shell, in a
  // process group of its own, inheriting only its three standard streams.
  // Null when the child could not be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& command_line, const std::string& workdir,
                                             int show_window);

  // Closes the manager's pipe ends; the child runs on.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // All bytes into the child's standard input; false when it is gone.
  bool Write(std::string_view bytes);
  // The same, giving up (false) soon after `cancel` is set while the child
  // does not read. Where a blocked pipe write cannot be interrupted
  // (Windows), it returns only once the child reads or is gone.
  bool Write(std::string_view bytes, const std::atomic<bool>& cancel);
  // One blocking read of at most `max_bytes`; empty at the end of the output
  // (the child has exited and everything was read) or on failure.
  std::string Read(std::size_t max_bytes);
  // Waits until output is waiting to be read, the output has ended, or the
  // time is up; whether output (or its end) is there.
  bool WaitReadable(int timeout_ms);
  // A read that does not wait: what is there (at most `max_bytes`), empty
  // at the end of the output, or nothing when no output waits now.
  std::optional<std::string> TryRead(std::size_t max_bytes);
  // Until the child has exited (it is reaped then; no zombie stays).
  bool IsRunning();
  // Waits until the child has exited or the time is up, without reading its
  // output; whether it has exited.
  bool WaitExit(int timeout_ms);
  std::int64_t Pid() const;
  // How the child ended, once it has (IsRunning false): its exit code, or
  // 128 + the signal that ended it where there are signals; none before.
  std::optional<int> ExitCode();
  // Ends the child at once, with every process of its group.
  bool Terminate();
  // The child's top-level window; 0 where the system has no such thing.
  std::uintptr_t MainWindow();
  // Types the text into a window as character messages; false where the
  // system has no such thing or the window is null.
  bool PostTextToWindow(std::uintptr_t window, std::string_view text);

  struct Impl;

 private:
  explicit ChildProcess(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vestrant::platform
