#include <windows.h>
#include <tlhelp32.h>

#include "support/process_probe.h"

namespace vestrant::testing {

bool ProcessAlive(std::int64_t pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return false;
  const bool alive = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return alive;
}

bool ProcessReaped(std::int64_t pid) { return !ProcessAlive(pid); }

// Counted by asking after every handle value in turn. (The value the next
// handle gets says nothing: it fills the lowest free slot, and a start frees
// slots below the ones it leaks. The system's own count is not there under
// Wine.) Slots are taken from the bottom, so a long run of free ones is the end.
std::int64_t OpenHandleCount() {
  std::int64_t count = 0;
  int free_in_a_row = 0;
  for (std::uintptr_t value = 4; free_in_a_row < 1024; value += 4) {  // handle values step by 4
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      free_in_a_row = 0;
    } else {
      ++free_in_a_row;
    }
  }
  return count;
}

std::int64_t ThreadCount() {
  std::int64_t count = 0;
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 e;
  e.dwSize = sizeof e;
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Thread32First(snap, &e); more; more = ::Thread32Next(snap, &e)) {
    if (e.th32OwnerProcessID == self) ++count;
  }
  ::CloseHandle(snap);
  return count;
}

const std::int64_t kOpenHandleSlack = 16;
const bool kChildCountsItsDescriptors = false;
const bool kChildWindows = true;

}  // namespace vestrant::testing
