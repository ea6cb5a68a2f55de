#include "platform/ping.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstdint>
#include <vector>

#include "platform/ping_system.h"

namespace vestrant::platform {

namespace {

constexpr DWORD kPayloadSize = 32;

}  // namespace

namespace ping_system {

// Name resolution needs Winsock started once per process; it stays up
// until the process ends.
bool Ready() {
  static const bool ready = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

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
  HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return false;
  ::IcmpCloseHandle(icmp);
  return true;
}

int PingOnce(const std::string& dotted_address, int timeout_ms) {
  if (!ping_system::Ready()) return -1;
  IN_ADDR to{};
  if (::inet_pton(AF_INET, dotted_address.c_str(), &to) != 1) return -1;
  HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return -1;
  char payload[kPayloadSize];
  for (DWORD i = 0; i < kPayloadSize; ++i) payload[i] = static_cast<char>('a' + i % 23);
  // Room for one reply, its payload, an ICMP error and the status block
  // newer systems put after it.
  std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + kPayloadSize + 8 + 16);
  DWORD replies = ::IcmpSendEcho(icmp, to.S_un.S_addr, payload, static_cast<WORD>(kPayloadSize), nullptr, reply.data(),
                                 static_cast<DWORD>(reply.size()), static_cast<DWORD>(timeout_ms > 0 ? timeout_ms : 0));
  int result = -1;
  if (replies > 0) {
    const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    if (echo->Status == IP_SUCCESS) result = static_cast<int>(echo->RoundTripTime);
  }
  ::IcmpCloseHandle(icmp);
  return result;
}

}  // namespace vestrant::platform
