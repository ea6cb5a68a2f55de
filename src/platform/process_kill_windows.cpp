#include "platform/process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>

#include "base/bytes.h"
#include "platform/file_io.h"
#include "platform/process_tree_windows.h"

namespace vestrant::platform {

std::vector<std::string> JavaProcessNames() { return {"javaw.exe", "java.exe"}; }

bool KillProcessByName(std::string_view name) {
  const std::string wanted = ToLowerAscii(name);
  const DWORD self = ::GetCurrentProcessId();
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  bool killed = false;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snap, &entry); more; more = ::Process32Next(snap, &entry)) {
    if (entry.th32ProcessID == self || ToLowerAscii(entry.szExeFile) != wanted) continue;
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    // One we may not end (another user's) does not stop us from ending ours.
    if (!process) continue;
    killed = ::TerminateProcess(process, 0) != 0;
    ::CloseHandle(process);
    break;
  }
  ::CloseHandle(snap);
  return killed;
}

std::uint64_t ProcessStartTime(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFll) return 0;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return 0;
  std::uint64_t created = 0;
  DWORD code = 0;
  if (::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) created = CreationTime(process);
  ::CloseHandle(process);
  return created;
}

namespace {

std::wstring Wide(const std::string& narrow) {
  if (narrow.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  return NarrowFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// Full, long and lower-case, without a trailing separator (but "c:\").
std::wstring ComparableWide(const std::wstring& path) {
  if (path.empty()) return {};
  std::wstring full(32768, L'\0');
  DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  std::wstring longer(32768, L'\0');
  n = ::GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (n == 0 || n >= longer.size()) return {};  // names nothing
  longer.resize(n);
  while (longer.size() > 3 && (longer.back() == L'\\' || longer.back() == L'/')) longer.pop_back();
  for (wchar_t& c : longer) {
    if (c == L'/') c = L'\\';
  }
  ::CharLowerBuffW(longer.data(), static_cast<DWORD>(longer.size()));
  return longer;
}

class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE h) : h_(h) {}
  ~ProcessHandle() {
    if (h_) ::CloseHandle(h_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

std::uint64_t StartedIfRunning(HANDLE process) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) return 0;
  return CreationTime(process);
}

std::wstring ImageOf(HANDLE process) {
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!::QueryFullProcessImageNameW(process, 0, image.data(), &size)) return {};
  image.resize(size);
  return image;
}

// The user a token belongs to, as bytes of its SID.
std::vector<unsigned char> TokenUserSid(HANDLE process) {
  std::vector<unsigned char> sid;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return sid;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buf(size);
  if (size > 0 && ::GetTokenInformation(token, TokenUser, buf.data(), size, &size)) {
    PSID s = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    if (::IsValidSid(s)) {
      const DWORD n = ::GetLengthSid(s);
      sid.assign(static_cast<unsigned char*>(s), static_cast<unsigned char*>(s) + n);
    }
  }
  ::CloseHandle(token);
  return sid;
}

// The process's current directory, read from its process parameters (the
// same layout as ours: a process of the other width cannot be read).
std::wstring CurrentDirectoryOf(HANDLE process) {
  struct BasicInformation {
    LONG_PTR exit_status;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR priority;
    ULONG_PTR pid;
    ULONG_PTR parent;
  };
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const QueryFn query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return {};
  BOOL me_wow = FALSE, it_wow = FALSE;
  if (!::IsWow64Process(::GetCurrentProcess(), &me_wow) || !::IsWow64Process(process, &it_wow) || me_wow != it_wow) {
    return {};
  }
  BasicInformation info{};
  ULONG got = 0;
  if (query(process, 0, &info, sizeof info, &got) != 0 || !info.peb) return {};
  constexpr bool k64 = sizeof(void*) == 8;
  auto read = [process](const void* at, void* out, std::size_t size) {
    SIZE_T n = 0;
    return ::ReadProcessMemory(process, at, out, size, &n) && n == size;
  };
  void* params = nullptr;
  if (!read(static_cast<const char*>(info.peb) + (k64 ? 0x20 : 0x10), &params, sizeof params) || !params) return {};
  // CurrentDirectory.DosPath, a UNICODE_STRING.
  const char* dos_path = static_cast<const char*>(params) + (k64 ? 0x38 : 0x24);
  USHORT length = 0;
  void* buffer = nullptr;
  if (!read(dos_path, &length, sizeof length) || !read(dos_path + (k64 ? 8 : 4), &buffer, sizeof buffer)) return {};
  if (!buffer || length == 0 || length % 2 != 0) return {};
  std::wstring dir(length / 2, L'\0');
  if (!read(buffer, dir.data(), length)) return {};
  return dir;
}

std::atomic<detail::EndProcessFn> g_end{&detail::EndProcess};

}  // namespace

std::string ProcessImage(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFll) return {};
  ProcessHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.Get()) return {};
  return Narrow(ImageOf(process.Get()));
}

bool KillProcessAndDescendants(std::int64_t pid, std::uint64_t started) {
  if (pid <= 1 || pid > 0xFFFFFFFFll || started == 0) return false;
  // The process is held open while its tree is found, so its id cannot be
  // given to another meanwhile; the tree lists only processes created after
  // their parent.
  ProcessHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.Get() || StartedIfRunning(process.Get()) != started) return false;
  const std::vector<DWORD> below = Descendants(static_cast<DWORD>(pid), started);
  if (!g_end.load()(pid)) return false;
  for (DWORD id : below) g_end.load()(id);
  return true;
}

namespace detail {

ProcessFacts ReadProcessFacts(std::int64_t pid) {
  ProcessFacts facts;
  if (pid <= 0 || pid > 0xFFFFFFFFll) return facts;
  ProcessHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid)));
  if (!process.Get()) {
    // Seen at all, but not to be read: another user's, or a protected one.
    ProcessHandle limited(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (limited.Get()) facts.started = StartedIfRunning(limited.Get());
    if (facts.started != 0)
      facts.same_user =
          !TokenUserSid(limited.Get()).empty() && TokenUserSid(limited.Get()) == TokenUserSid(::GetCurrentProcess());
    return facts;
  }
  facts.started = StartedIfRunning(process.Get());
  if (facts.started == 0) return facts;
  const std::vector<unsigned char> user = TokenUserSid(process.Get());
  facts.same_user = !user.empty() && user == TokenUserSid(::GetCurrentProcess());
  facts.directory = Narrow(ComparableWide(CurrentDirectoryOf(process.Get())));
  facts.image = Narrow(ComparableWide(ImageOf(process.Get())));
  facts.readable = !facts.directory.empty() && !facts.image.empty();
  return facts;
}

std::string ComparablePath(const std::string& path) { return Narrow(ComparableWide(Wide(path))); }

bool EndProcess(std::int64_t pid) {
  if (pid <= 1 || pid > 0xFFFFFFFFll) return false;
  HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!h) return false;
  const bool ok = ::TerminateProcess(h, 1) != 0;
  ::CloseHandle(h);
  return ok;
}

void SetEndProcessForTesting(EndProcessFn fn) { g_end.store(fn ? fn : &EndProcess); }

}  // namespace detail

}  // namespace vestrant::platform
