#include "platform/memory.h"

#include <windows.h>

namespace vestrant::platform {

long long QueryMemoryMb(MemoryKind kind) {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return -1;
  DWORDLONG bytes = 0;
  switch (kind) {
    case MemoryKind::kTotalPhysical:
      bytes = status.ullTotalPhys;
      break;
    case MemoryKind::kAvailablePhysical:
      bytes = status.ullAvailPhys;
      break;
    case MemoryKind::kTotalVirtual:
      bytes = status.ullTotalVirtual;
      break;
    case MemoryKind::kAvailableVirtual:
      bytes = status.ullAvailVirtual;
      break;
    case MemoryKind::kTotalPageFile:
      bytes = status.ullTotalPageFile;
      break;
    case MemoryKind::kAvailablePageFile:
      bytes = status.ullAvailPageFile;
      break;
    default:
      return -1;
  }
  return static_cast<long long>(bytes / 1048576);
}

}  // namespace vestrant::platform
