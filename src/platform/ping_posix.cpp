#include "platform/ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "base/bounded_call.h"

namespace vestrant::platform {

namespace {

constexpr std::size_t kPayloadSize = 32;

std::atomic<std::uint16_t> g_sequence{1};

struct Socket {
  int fd = -1;
  bool raw = false;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// The unprivileged datagram kind where the system allows it to this user
// (net.ipv4.ping_group_range), else a raw socket where the process may.
void OpenIcmpSocket(Socket& s) {
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s.fd >= 0) return;
  s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  s.raw = s.fd >= 0;
}

std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return htons(static_cast<std::uint16_t>(~sum));
}

// The ICMP message in a received datagram: raw sockets deliver the IP header too.
const unsigned char* IcmpPart(const unsigned char* data, std::size_t& size, bool raw) {
  if (!raw) return data;
  if (size < 20) return nullptr;
  std::size_t header = static_cast<std::size_t>(data[0] & 0x0f) * 4;
  if (header < 20 || header > size) return nullptr;
  size -= header;
  return data + header;
}

// Lookups still running after their caller gave up; past this many the
// resolver is not answering anyway, and a new lookup fails at once.
constexpr int kMaxRunningLookups = 8;

// Every address the resolver gives, in its order, each once.
std::vector<std::string> LookUp(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::string> addresses;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return addresses;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (a->ai_family == AF_INET) where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    if (a->ai_family == AF_INET6) where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (where == nullptr || ::inet_ntop(a->ai_family, where, text, sizeof text) == nullptr) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace

std::string ResolveToDottedAddress(const std::string& host, int timeout_ms) {
  in_addr literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) return host;
  for (const std::string& a : ResolveAllAddresses(host, timeout_ms)) {
    if (::inet_pton(AF_INET, a.c_str(), &literal) == 1) return a;
  }
  return {};
}

std::vector<std::string> ResolveAllAddresses(const std::string& host, int timeout_ms) {
  if (host.empty()) return {};
  unsigned char literal[sizeof(in6_addr)];
  if (::inet_pton(AF_INET, host.c_str(), literal) == 1 || ::inet_pton(AF_INET6, host.c_str(), literal) == 1) {
    return {host};
  }
  static BoundedCalls lookups(kMaxRunningLookups);
  std::optional<std::vector<std::string>> found = lookups.Run<std::vector<std::string>>(
      std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0), [host] { return LookUp(host); });
  return found ? std::move(*found) : std::vector<std::string>{};
}

bool IsLoopbackAddress(const std::string& numeric_address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, numeric_address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  unsigned char v6[16];
  if (::inet_pton(AF_INET6, numeric_address.c_str(), v6) != 1) return false;
  static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6, kLoopback, 16) == 0 || (std::memcmp(v6, kMapped, 12) == 0 && v6[12] == 127);
}

bool IcmpAvailable() {
  Socket s;
  OpenIcmpSocket(s);
  return s.fd >= 0;
}

int PingOnce(const std::string& dotted_address, int timeout_ms) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (::inet_pton(AF_INET, dotted_address.c_str(), &to.sin_addr) != 1) return -1;

  Socket s;
  OpenIcmpSocket(s);
  if (s.fd < 0) return -1;

  // The datagram kind sets the identifier itself; a raw socket sees every
  // echo reply of the host, so replies are matched by identifier, sequence
  // and payload.
  const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  const std::uint16_t seq = g_sequence.fetch_add(1);
  unsigned char packet[sizeof(icmphdr) + kPayloadSize] = {};
  auto* header = reinterpret_cast<icmphdr*>(packet);
  header->type = ICMP_ECHO;
  header->code = 0;
  header->un.echo.id = htons(id);
  header->un.echo.sequence = htons(seq);
  for (std::size_t i = 0; i < kPayloadSize; ++i) {
    packet[sizeof(icmphdr) + i] = static_cast<unsigned char>('a' + (i + seq) % 23);
  }
  header->checksum = Checksum(packet, sizeof packet);

  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeout_ms);
  ssize_t sent = ::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent != static_cast<ssize_t>(sizeof packet)) return -1;

  unsigned char reply[1500];
  while (true) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return -1;
    const int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    pollfd p{s.fd, POLLIN, 0};
    int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    ssize_t n = ::recvfrom(s.fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return -1;
    }
    std::size_t size = static_cast<std::size_t>(n);
    const unsigned char* icmp = IcmpPart(reply, size, s.raw);
    if (icmp == nullptr || size < sizeof packet) continue;
    icmphdr got;
    std::memcpy(&got, icmp, sizeof got);
    if (got.type != ICMP_ECHOREPLY || ntohs(got.un.echo.sequence) != seq) continue;
    if (s.raw && (ntohs(got.un.echo.id) != id || from.sin_addr.s_addr != to.sin_addr.s_addr)) continue;
    if (std::memcmp(icmp + sizeof(icmphdr), packet + sizeof(icmphdr), kPayloadSize) != 0) continue;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
}

}  // namespace vestrant::platform
