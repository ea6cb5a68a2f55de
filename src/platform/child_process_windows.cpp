#include "platform/child_process.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/process_tree_windows.h"
#include "platform/secret_env.h"

namespace vestrant::platform {

struct ChildProcess::Impl {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HANDLE in_write = nullptr;  // our end of the child's standard input
  HANDLE out_read = nullptr;  // our end of the child's standard output and error

  ~Impl() {
    if (in_write) ::CloseHandle(in_write);
    if (out_read) ::CloseHandle(out_read);
    if (process) ::CloseHandle(process);
  }
};

namespace {

void CloseIf(HANDLE& h) {
  if (h) ::CloseHandle(h);
  h = nullptr;
}

// Pipe ends are inheritable from CreatePipe until ours are made private
// again; a start on another thread in that window would hand them to its
// child too, and then our child never sees the end of its input.
std::mutex g_start_mutex;

struct WindowSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search->pid) return TRUE;
  search->found = ::GetAncestor(window, GA_ROOTOWNER);
  return FALSE;
}

}  // namespace

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChildProcess::~ChildProcess() = default;

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& command_line, const std::string& workdir,
                                                  int show_window) {
  if (command_line.find_first_not_of(" \t\r\n") == std::string::npos) return nullptr;

  SECURITY_ATTRIBUTES in_sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  SECURITY_ATTRIBUTES out_sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;

  std::lock_guard<std::mutex> lock(g_start_mutex);
  if (!::CreatePipe(&in_read, &in_write, &in_sa, 0)) return nullptr;
  if (!::CreatePipe(&out_read, &out_write, &out_sa, 0)) {
    CloseIf(in_read);
    CloseIf(in_write);
    return nullptr;
  }
  // Only the child's ends go to the child.
  ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA si;
  ::GetStartupInfoA(&si);
  si.cb = sizeof si;
  // Our own C runtime's descriptor table is not the child's.
  si.cbReserved2 = 0;
  si.lpReserved2 = nullptr;
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = out_write;
  si.wShowWindow = static_cast<WORD>(show_window);

  // The manager's environment without its secrets: the server runs plugins.
  std::string env_block;
  for (const std::string& e : ChildEnvironment()) {
    env_block += e;
    env_block.push_back('\0');
  }
  if (env_block.empty()) env_block.push_back('\0');
  env_block.push_back('\0');

  PROCESS_INFORMATION pi{};
  std::string line = command_line;  // CreateProcessA may write into it
  BOOL created = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, env_block.data(),
                                  workdir.empty() ? nullptr : workdir.c_str(), &si, &pi);
  // The child's ends are the child's now (or nobody's).
  CloseIf(in_read);
  CloseIf(out_write);
  if (!created) {
    CloseIf(in_write);
    CloseIf(out_read);
    return nullptr;
  }
  ::CloseHandle(pi.hThread);
  auto impl = std::make_unique<Impl>();
  impl->process = pi.hProcess;
  impl->pid = pi.dwProcessId;
  impl->in_write = in_write;
  impl->out_read = out_read;
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

bool ChildProcess::Write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD part = left > 0x10000u ? 0x10000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(impl_->in_write, p, part, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

bool ChildProcess::Write(std::string_view bytes, const std::atomic<bool>& /*cancel*/) {
  // An anonymous pipe has no write that gives up: this one returns once the
  // child reads or is gone.
  return Write(bytes);
}

std::string ChildProcess::Read(std::size_t max_bytes) {
  if (max_bytes == 0) return {};
  std::string buf(max_bytes, '\0');
  DWORD n = 0;
  DWORD want = max_bytes > 0x10000000u ? 0x10000000u : static_cast<DWORD>(max_bytes);
  if (!::ReadFile(impl_->out_read, buf.data(), want, &n, nullptr) || n == 0) return {};
  buf.resize(n);
  return buf;
}

std::optional<std::string> ChildProcess::TryRead(std::size_t max_bytes) {
  DWORD waiting = 0;
  if (!::PeekNamedPipe(impl_->out_read, nullptr, 0, nullptr, &waiting, nullptr)) return std::string();  // ended
  if (waiting == 0) return std::nullopt;
  return Read(max_bytes);
}

bool ChildProcess::WaitReadable(int timeout_ms) {
  // An anonymous pipe has nothing to wait on: look, and nap between looks.
  const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(impl_->out_read, nullptr, 0, nullptr, &waiting, nullptr)) return true;  // ended
    if (waiting > 0) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= until) return false;
    ::Sleep(static_cast<DWORD>(until - now < 5 ? until - now : 5));
  }
}

bool ChildProcess::IsRunning() {
  if (impl_->pid == 0) return false;
  // We hold the process handle, so its id is not given to another process
  // while we ask by id.
  if (::WaitForSingleObject(impl_->process, 0) != WAIT_TIMEOUT) return false;
  return ::GetProcessVersion(impl_->pid) != 0;
}

bool ChildProcess::WaitExit(int timeout_ms) {
  if (impl_->pid == 0) return true;
  return ::WaitForSingleObject(impl_->process, static_cast<DWORD>(timeout_ms < 0 ? 0 : timeout_ms)) != WAIT_TIMEOUT;
}

std::int64_t ChildProcess::Pid() const { return impl_->pid; }

std::optional<int> ChildProcess::ExitCode() {
  DWORD code = 0;
  if (impl_->pid == 0 || ::WaitForSingleObject(impl_->process, 0) == WAIT_TIMEOUT) return std::nullopt;
  if (!::GetExitCodeProcess(impl_->process, &code)) return std::nullopt;
  return static_cast<int>(code);
}

bool ChildProcess::Terminate() {
  if (::WaitForSingleObject(impl_->process, 0) != WAIT_TIMEOUT) return false;
  std::vector<DWORD> below = Descendants(impl_->pid, CreationTime(impl_->process));
  bool ok = ::TerminateProcess(impl_->process, 1) != 0;
  for (DWORD pid : below) {
    if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
      ::TerminateProcess(h, 1);
      ::CloseHandle(h);
    }
  }
  return ok;
}

std::uintptr_t ChildProcess::MainWindow() {
  WindowSearch search{impl_->pid, nullptr};
  ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return reinterpret_cast<std::uintptr_t>(search.found);
}

bool ChildProcess::PostTextToWindow(std::uintptr_t window, std::string_view text) {
  if (window == 0) return false;
  HWND hwnd = reinterpret_cast<HWND>(window);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned code = static_cast<unsigned char>(text[i]);
    if (code > 0x7F && i + 1 < text.size()) {
      code += static_cast<unsigned>(static_cast<unsigned char>(text[i + 1])) * 256u;
      ++i;
    }
    ::PostMessageA(hwnd, WM_CHAR, code, 0);
    ::PostMessageA(hwnd, WM_CHAR, 0, 0);
  }
  return true;
}

}  // namespace vestrant::platform
