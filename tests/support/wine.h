#pragma once
// Whether the tests run under Wine, which leaves some figures of other
// processes unreported (their CPU times stay at a fixed value).
#ifdef _WIN32
#include <windows.h>
#endif

namespace vestrant::testing {

inline bool RunningUnderWine() {
#ifdef _WIN32
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace vestrant::testing
