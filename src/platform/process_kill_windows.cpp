#include "platform/process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include "base/bytes.h"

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

}  // namespace vestrant::platform
