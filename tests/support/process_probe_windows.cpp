#include <windows.h>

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

// The slot a new handle gets. Free slots of the handle table are handed out
// again, so handles left open push it up.
std::int64_t OpenHandleFigure() {
  HANDLE e = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const auto value = reinterpret_cast<std::uintptr_t>(e);
  ::CloseHandle(e);
  return static_cast<std::int64_t>(value / 4);  // handle values step by 4
}

const std::int64_t kOpenHandleSlack = 16;
const bool kChildCountsItsDescriptors = false;
const bool kChildWindows = true;

}  // namespace vestrant::testing
