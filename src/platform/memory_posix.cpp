#include "platform/memory.h"

#include <cstdio>
#include <cstring>

namespace vestrant::platform {

long long FreePhysicalMemoryMb() {
  // The kernel's own estimate of what can be had without swapping.
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024;
}

}  // namespace vestrant::platform
