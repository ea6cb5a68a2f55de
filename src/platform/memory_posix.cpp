#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/memory.h"

namespace vestrant::platform {

namespace {

constexpr long long kBytesPerMb = 1048576;

// The size of the user part of the address space. The kernel does not
// publish it, so it is the value of the common configuration of each
// architecture.
constexpr std::uint64_t UserAddressSpaceBytes() {
#if defined(__aarch64__)
  return std::uint64_t{1} << 48;
#elif UINTPTR_MAX > 0xffffffffu
  return std::uint64_t{1} << 47;
#else
  return std::uint64_t{3} << 30;
#endif
}

// A small /proc file read whole into `buf` without allocating, so this can
// also run in a freshly forked child. The length read, or -1.
long ReadSmallFile(const char* path, char* buf, std::size_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t used = 0;
  while (used + 1 < size) {
    ssize_t n = ::read(fd, buf + used, size - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buf[used] = '\0';
  return static_cast<long>(used);
}

// The number after "key:" at the start of a line of a /proc text, in kB; -1
// when the line is not there.
long long KbField(std::string_view text, std::string_view key) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
      long long value = 0;
      bool digits = false;
      for (char c : line.substr(key.size() + 1)) {
        if (c >= '0' && c <= '9') {
          value = value * 10 + (c - '0');
          digits = true;
        } else if (digits) {
          break;
        }
      }
      return digits ? value : -1;
    }
    pos = end + 1;
  }
  return -1;
}

long long MeminfoKb(std::string_view key) {
  char buf[8192];
  if (ReadSmallFile("/proc/meminfo", buf, sizeof buf) < 0) return -1;
  return KbField(buf, key);
}

long long AvailablePhysicalKb() {
  char buf[8192];
  if (ReadSmallFile("/proc/meminfo", buf, sizeof buf) < 0) return -1;
  long long available = KbField(buf, "MemAvailable");
  if (available >= 0) return available;
  // Kernels before 3.14 do not estimate it: free memory plus what the caches hold.
  long long free_kb = KbField(buf, "MemFree");
  if (free_kb < 0) return -1;
  long long buffers = KbField(buf, "Buffers");
  long long cached = KbField(buf, "Cached");
  return free_kb + (buffers > 0 ? buffers : 0) + (cached > 0 ? cached : 0);
}

// The address space this process may use: the whole user part, or less
// under a limit set on it.
std::uint64_t AddressSpaceLimitBytes() {
  std::uint64_t space = UserAddressSpaceBytes();
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(limit.rlim_cur) < space) {
    space = static_cast<std::uint64_t>(limit.rlim_cur);
  }
  return space;
}

long long ToMb(long long kb) { return kb < 0 ? -1 : kb * 1024 / kBytesPerMb; }

}  // namespace

long long QueryMemoryMb(MemoryKind kind) {
  switch (kind) {
    case MemoryKind::kTotalPhysical:
      return ToMb(MeminfoKb("MemTotal"));
    case MemoryKind::kAvailablePhysical:
      return ToMb(AvailablePhysicalKb());
    case MemoryKind::kTotalVirtual:
      return static_cast<long long>(AddressSpaceLimitBytes() / kBytesPerMb);
    case MemoryKind::kAvailableVirtual: {
      char buf[8192];
      if (ReadSmallFile("/proc/self/status", buf, sizeof buf) < 0) return -1;
      long long used_kb = KbField(buf, "VmSize");
      if (used_kb < 0) return -1;
      const std::uint64_t space = AddressSpaceLimitBytes();
      const std::uint64_t used = static_cast<std::uint64_t>(used_kb) * 1024;
      return used >= space ? 0 : static_cast<long long>((space - used) / kBytesPerMb);
    }
    case MemoryKind::kTotalPageFile:
      return ToMb(MeminfoKb("CommitLimit"));
    case MemoryKind::kAvailablePageFile: {
      char buf[8192];
      if (ReadSmallFile("/proc/meminfo", buf, sizeof buf) < 0) return -1;
      long long limit = KbField(buf, "CommitLimit");
      long long committed = KbField(buf, "Committed_AS");
      if (limit < 0 || committed < 0) return -1;
      return limit > committed ? ToMb(limit - committed) : 0;
    }
  }
  return -1;
}

}  // namespace vestrant::platform
