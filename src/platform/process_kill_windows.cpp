#include "platform/process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include "base/bytes.h"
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

bool KillProcessTree(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFll) return false;
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  const std::vector<DWORD> below = Descendants(static_cast<DWORD>(pid), CreationTime(process));
  const bool ok = ::TerminateProcess(process, 1) != 0;
  ::CloseHandle(process);
  for (DWORD id : below) {
    if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
      ::TerminateProcess(h, 1);
      ::CloseHandle(h);
    }
  }
  return ok;
}

}  // namespace vestrant::platform
