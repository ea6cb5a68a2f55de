#include "server/console_process.h"

namespace vestrant {

bool ConsoleProcess::Start(const std::string& command_line, const std::string& workdir, int show_window) {
  std::shared_ptr<platform::ChildProcess> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(child_);
  }
  old.reset();  // our ends of the earlier pipes close once no reader holds them
  encoding_.ResetRun();
  std::shared_ptr<platform::ChildProcess> child = platform::ChildProcess::Start(command_line, workdir, show_window);
  std::lock_guard<std::mutex> lock(mutex_);
  child_ = child;
  if (child_) last_pid_ = child_->Pid();
  return child_ != nullptr;
}

std::shared_ptr<platform::ChildProcess> ConsoleProcess::Current() {
  std::lock_guard<std::mutex> lock(mutex_);
  return child_;
}

void ConsoleProcess::WriteLine(std::string_view text) {
  auto child = Current();
  if (!child) return;
  std::string line(text);
  line.append("\r\n");
  child->Write(line);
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
  return child ? child->Read(max_bytes) : std::string();
}

bool IsSingleCommandLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool SendConsoleCommand(ConsoleProcess& console, std::string_view text) {
  if (!IsSingleCommandLine(text)) return false;
  console.WriteLine(console.Encoding().EncodeCommand(text));
  return true;
}

}  // namespace vestrant
