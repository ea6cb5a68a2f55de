#include <windows.h>
#include <psapi.h>

#include "platform/process_stats.h"

namespace vestrant::platform {

namespace {
std::int64_t Ticks(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<std::int64_t>(v.QuadPart);
}
}  // namespace

bool QueryProcessStats(std::int64_t pid, ProcessStats& out) {
  if (pid <= 0) return false;
  // The limited right is enough for both calls since Vista; XP knows only the full one.
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) h = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  FILETIME created, exited, kernel, user;
  PROCESS_MEMORY_COUNTERS mem{};
  mem.cb = sizeof mem;
  DWORD code = 0;
  bool ok = ::GetProcessTimes(h, &created, &exited, &kernel, &user) && ::GetProcessMemoryInfo(h, &mem, sizeof mem) &&
            ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  if (!ok) return false;
  // FILETIME counts 100 ns.
  out.cpu_time_us = (Ticks(kernel) + Ticks(user)) / 10;
  out.resident_bytes = static_cast<std::int64_t>(mem.WorkingSetSize);
  out.start_mark = Ticks(created);
  return true;
}

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

int ProcessorCount() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace vestrant::platform
