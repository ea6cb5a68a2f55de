#pragma once
// The server console: the one runner of the server child, alive for the whole
// run of the manager. Whether the server runs is always asked of it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/child_process.h"
#include "server/command_writer.h"
#include "server/console_encoding.h"

namespace vestrant {

// What became of a command line handed to the server.
enum class SendResult {
  kQueued,          // on its way into the server's input
  kNoServer,        // no server was started: nothing to do
  kNotOneLine,      // it holds a line break or a NUL byte: not sent
  kNotReading,      // the queue is full: the server does not read its input
  kAlreadyWaiting,  // the same line still waits to be written
};

class ConsoleProcess {
 public:
  ConsoleProcess() = default;
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  // Starts the command line with `workdir` as its directory. The pipes of an
  // earlier child are let go first. Returns whether the child was created.
  bool Start(const std::string& command_line, const std::string& workdir, int show_window);
  // The text and "\r\n" into the child's standard input, through the
  // writer thread: this never waits on the pipe. With `unless_waiting` a line
  // still waiting to be written is not queued a second time.
  SendResult WriteLine(std::string_view text, bool unless_waiting = false);
  bool PostTextToWindow(std::uintptr_t window, std::string_view text);
  bool IsRunning();
  // The id of the last child started; 0 before any.
  std::int64_t GetProcessId();
  std::uintptr_t GetMainWindow();
  // One blocking read of at most `max_bytes` of output; empty at the end of
  // the output, on failure, and when no child was started.
  std::string Read(std::size_t max_bytes);

  // The child of the last successful start (null otherwise). A reader holds
  // on to it so that it never reads from a later child's pipe.
  std::shared_ptr<platform::ChildProcess> Current();

  // The encodings of this server's output and input; a start begins a new
  // run of it (no UTF-8 line seen).
  ConsoleEncoding& Encoding() { return encoding_; }

 private:
  ConsoleEncoding encoding_;
  std::mutex mutex_;
  std::shared_ptr<platform::ChildProcess> child_;
  std::unique_ptr<CommandWriter> writer_;  // of child_
  std::int64_t last_pid_ = 0;
};

// Sends one console command line to the server: the text, in the server's
// input encoding (ConsoleEncoding::EncodeCommand), and "\r\n". No check
// that a server runs; a send to no server does nothing. A text holding a line
// break or a NUL byte would reach the server as more than one command: it is
// not sent. The result is false when the line was not sent for that reason or
// because the server does not read its input.
bool SendConsoleCommand(ConsoleProcess& console, std::string_view text);
SendResult SendCommand(ConsoleProcess& console, std::string_view text, bool unless_waiting = false);
bool IsSingleCommandLine(std::string_view text);

}  // namespace vestrant
