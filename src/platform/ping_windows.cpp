#include "platform/ping.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bounded_call.h"

namespace vestrant::platform {

namespace {

constexpr DWORD kPayloadSize = 32;

// Name resolution needs Winsock started once per process; it stays up
// until the process ends.
bool WinsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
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
  if (!WinsockReady()) return {};
  IN_ADDR literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) return host;
  for (const std::string& a : ResolveAllAddresses(host, timeout_ms)) {
    if (::inet_pton(AF_INET, a.c_str(), &literal) == 1) return a;
  }
  return {};
}

std::vector<std::string> ResolveAllAddresses(const std::string& host, int timeout_ms) {
  if (host.empty() || !WinsockReady()) return {};
  unsigned char literal[16];
  if (::inet_pton(AF_INET, host.c_str(), literal) == 1 || ::inet_pton(AF_INET6, host.c_str(), literal) == 1) {
    return {host};
  }
  static BoundedCalls lookups(kMaxRunningLookups);
  std::optional<std::vector<std::string>> found = lookups.Run<std::vector<std::string>>(
      std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0), [host] { return LookUp(host); });
  return found ? std::move(*found) : std::vector<std::string>{};
}

bool IsLoopbackAddress(const std::string& numeric_address) {
  if (!WinsockReady()) return false;
  IN_ADDR v4{};
  if (::inet_pton(AF_INET, numeric_address.c_str(), &v4) == 1) return (ntohl(v4.S_un.S_addr) >> 24) == 127;
  unsigned char v6[16];
  if (::inet_pton(AF_INET6, numeric_address.c_str(), v6) != 1) return false;
  static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6, kLoopback, 16) == 0 || (std::memcmp(v6, kMapped, 12) == 0 && v6[12] == 127);
}

bool IcmpAvailable() {
  HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return false;
  ::IcmpCloseHandle(icmp);
  return true;
}

int PingOnce(const std::string& dotted_address, int timeout_ms) {
  if (!WinsockReady()) return -1;
  IN_ADDR to{};
  if (::inet_pton(AF_INET, dotted_address.c_str(), &to) != 1) return -1;
  HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return -1;
  char payload[kPayloadSize];
  for (DWORD i = 0; i < kPayloadSize; ++i) payload[i] = static_cast<char>('a' + i % 23);
  // Room for one reply, its payload, an ICMP error and the status block
  // newer systems put after it.
  std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + kPayloadSize + 8 + 16);
  DWORD replies = ::IcmpSendEcho(icmp, to.S_un.S_addr, payload, static_cast<WORD>(kPayloadSize), nullptr,
                                 reply.data(), static_cast<DWORD>(reply.size()),
                                 static_cast<DWORD>(timeout_ms > 0 ? timeout_ms : 0));
  int result = -1;
  if (replies > 0) {
    const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    if (echo->Status == IP_SUCCESS) result = static_cast<int>(echo->RoundTripTime);
  }
  ::IcmpCloseHandle(icmp);
  return result;
}

}  // namespace vestrant::platform
