#pragma once
// The host's memory status, in whole megabytes (byte counts / 1048576).
namespace vestrant::platform {

// The figures of the system's memory status. The numbers are the kinds the
// product's rules ask for (the monitor panel reads kind 5: the address space
// of a 64-bit process, kind 3, is no figure a user can act on).
enum class MemoryKind : int {
  kTotalPhysical = 0,
  kAvailablePhysical = 1,
  kTotalVirtual = 2,
  // Address space this process could still reserve.
  kAvailableVirtual = 3,
  // Commit limit of the system (memory plus paging space), and what is left of it.
  kTotalPageFile = 4,
  kAvailablePageFile = 5,
};

// The figure of that kind in megabytes; -1 when the system does not tell.
long long QueryMemoryMb(MemoryKind kind);

// Free physical memory in megabytes, as the memory alarm and the monitor
// panel measure it; -1 when unknown.
inline long long FreePhysicalMemoryMb() { return QueryMemoryMb(MemoryKind::kAvailablePhysical); }

}  // namespace vestrant::platform
