#include "platform/ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/ping_system.h"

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

}  // namespace

namespace ping_system {

bool Ready() { return true; }

bool ParseV4(const std::string& text, std::uint8_t (&bytes)[4]) {
  return ::inet_pton(AF_INET, text.c_str(), bytes) == 1;
}

bool ParseV6(const std::string& text, std::uint8_t (&bytes)[16]) {
  return ::inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

std::vector<std::string> ResolverAddresses(const std::string& host) {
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
    if (where != nullptr && ::inet_ntop(a->ai_family, where, text, sizeof text) != nullptr)
      addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace ping_system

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
