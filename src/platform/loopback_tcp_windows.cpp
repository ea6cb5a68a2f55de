#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>

#include "platform/loopback_tcp.h"
#include "platform/ping_system.h"

namespace vestrant::platform {

namespace {

struct Sock {
  SOCKET s = INVALID_SOCKET;
  ~Sock() {
    if (s != INVALID_SOCKET) ::closesocket(s);
  }
};

using Steady = std::chrono::steady_clock;

int MsLeft(Steady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` until the deadline; false when it passed first or
// the socket failed (a refused connect shows as POLLERR/POLLHUP).
bool WaitFor(SOCKET s, short events, Steady::time_point deadline, bool* failed = nullptr) {
  const int left = MsLeft(deadline);
  if (left == 0) return false;
  WSAPOLLFD p{};
  p.fd = s;
  p.events = events;
  const int r = ::WSAPoll(&p, 1, left);
  if (r <= 0) return false;
  if (failed) *failed = (p.revents & (POLLERR | POLLHUP)) != 0 && (p.revents & events) == 0;
  return true;
}

}  // namespace

LoopbackEnd LoopbackExchange(int port, std::string_view request, int timeout_ms,
                             const std::function<bool(std::string_view piece)>& take) {
  if (port < 1 || port > 65535 || !ping_system::Ready()) return LoopbackEnd::kFailed;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
  Sock s;
  s.s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s.s == INVALID_SOCKET) return LoopbackEnd::kFailed;
  u_long nonblocking = 1;
  if (::ioctlsocket(s.s, FIONBIO, &nonblocking) != 0) return LoopbackEnd::kFailed;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = ::WSAGetLastError();
    if (e == WSAECONNREFUSED) return LoopbackEnd::kRefused;
    if (e != WSAEWOULDBLOCK) return LoopbackEnd::kFailed;
    bool failed = false;
    if (!WaitFor(s.s, POLLOUT, deadline, &failed)) return LoopbackEnd::kTimedOut;
    int err = 0;
    int len = sizeof err;
    ::getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    if (err == WSAECONNREFUSED || (failed && err == 0)) return LoopbackEnd::kRefused;
    if (err != 0) return LoopbackEnd::kFailed;
  }
  const BOOL one = TRUE;
  ::setsockopt(s.s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  while (!request.empty()) {
    const int chunk = request.size() > 65536 ? 65536 : static_cast<int>(request.size());
    const int n = ::send(s.s, request.data(), chunk, 0);
    if (n > 0) {
      request.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    const int e = ::WSAGetLastError();
    if (e == WSAEWOULDBLOCK) {
      if (!WaitFor(s.s, POLLOUT, deadline)) return LoopbackEnd::kTimedOut;
      continue;
    }
    return e == WSAECONNRESET || e == WSAECONNABORTED ? LoopbackEnd::kClosed : LoopbackEnd::kFailed;
  }
  char buf[kLoopbackPieceSize];
  for (;;) {
    const int n = ::recv(s.s, buf, sizeof buf, 0);
    if (n > 0) {
      if (!take(std::string_view(buf, static_cast<std::size_t>(n)))) return LoopbackEnd::kDone;
      continue;
    }
    if (n == 0) return LoopbackEnd::kClosed;
    const int e = ::WSAGetLastError();
    if (e == WSAEWOULDBLOCK) {
      if (!WaitFor(s.s, POLLIN, deadline)) return LoopbackEnd::kTimedOut;
      continue;
    }
    return e == WSAECONNRESET || e == WSAECONNABORTED ? LoopbackEnd::kClosed : LoopbackEnd::kFailed;
  }
}

}  // namespace vestrant::platform
