/*
 * Holds the current server child together with the writer that feeds its input. The mutex guards
 * the two pointers and the last process id; calls on the child itself are made on a copy of its
 * pointer, outside the lock. A command goes through SendCommand, which checks and encodes it, to
 * WriteLine, which queues it.
 */
#include "server/console_process.h"

namespace vestrant {

bool ConsoleProcess::Start(const std::string& command_line, const std::string& workdir, int show_window) {
  std::shared_ptr<platform::ChildProcess> old;
  std::unique_ptr<CommandWriter> old_writer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The old pair is only moved out under the lock and destroyed after it, so a slow teardown
    // doesn't block other callers. Until the new child is stored, Current gives null and WriteLine
    // answers kNoServer.
    old = std::move(child_);
    old_writer = std::move(writer_);
  }
  old_writer.reset();  // what the earlier child did not take is dropped
  old.reset();         // our ends of the earlier pipes close once no reader holds them
  encoding_.ResetRun();
  std::shared_ptr<platform::ChildProcess> child = platform::ChildProcess::Start(command_line, workdir, show_window);
  std::lock_guard<std::mutex> lock(mutex_);
  child_ = child;
  if (child_) {
    // A failed start leaves the earlier id in place, although `child_` is then null.
    last_pid_ = child_->Pid();
    writer_ = std::make_unique<CommandWriter>(child_);
  }
  return child_ != nullptr;
}

std::shared_ptr<platform::ChildProcess> ConsoleProcess::Current() {
  std::lock_guard<std::mutex> lock(mutex_);
  return child_;
}

SendResult ConsoleProcess::WriteLine(std::string_view text, bool unless_waiting) {
  std::string line(text);
  line.append("\r\n");
  // Held across Push, so that Start can't take the writer away in the middle of it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!writer_) return SendResult::kNoServer;
  switch (writer_->Push(std::move(line), unless_waiting)) {
    case CommandWriter::Queued::kYes:
      return SendResult::kQueued;
    case CommandWriter::Queued::kFull:
      return SendResult::kNotReading;
    case CommandWriter::Queued::kAlreadyWaiting:
      return SendResult::kAlreadyWaiting;
  }
  return SendResult::kQueued;
}

bool ConsoleProcess::PostTextToWindow(std::uintptr_t window, std::string_view text) {
  auto child = Current();
  if (!child || window == 0) return false;
  return child->PostTextToWindow(window, text);
}

bool ConsoleProcess::IsRunning() {
  auto child = Current();
  return child && child->IsRunning();
}

std::int64_t ConsoleProcess::GetProcessId() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_pid_;
}

std::uintptr_t ConsoleProcess::GetMainWindow() {
  auto child = Current();
  return child ? child->MainWindow() : 0;
}

std::string ConsoleProcess::Read(std::size_t max_bytes) {
  auto child = Current();
  // The read may block for long; the copied pointer keeps this child alive meanwhile, and Start
  // and WriteLine can still take the lock.
  return child ? child->Read(max_bytes) : std::string();
}

bool IsSingleCommandLine(std::string_view text) {
  // The length 3 is needed: without it the set would end at its NUL and a NUL in `text` would
  // pass.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

SendResult SendCommand(ConsoleProcess& console, std::string_view text, bool unless_waiting) {
  if (!IsSingleCommandLine(text)) return SendResult::kNotOneLine;
  return console.WriteLine(console.Encoding().EncodeCommand(text), unless_waiting);
}

bool SendConsoleCommand(ConsoleProcess& console, std::string_view text) {
  const SendResult r = SendCommand(console, text);
  // No server counts as success here; only a refused text or a full queue gives false.
  return r != SendResult::kNotOneLine && r != SendResult::kNotReading;
}

}  // namespace vestrant
