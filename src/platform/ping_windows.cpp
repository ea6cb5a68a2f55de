#include "platform/ping.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <vector>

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

}  // namespace

std::string ResolveToDottedAddress(const std::string& host) {
  if (host.empty() || !WinsockReady()) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
  std::string dotted;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
    if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) != nullptr) {
      dotted = text;
      break;
    }
  }
  ::freeaddrinfo(found);
  return dotted;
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
