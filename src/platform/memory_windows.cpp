#include "platform/memory.h"

#include <windows.h>

namespace vestrant::platform {

long long FreePhysicalMemoryMb() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<long long>(status.ullAvailPhys / 1048576);
}

}  // namespace vestrant::platform
