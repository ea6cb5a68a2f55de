/*
 * Runs one request and reply over a non-blocking loopback socket. Connecting, sending and
 * receiving each try their call first and wait in poll only when it cannot proceed. All the waits
 * share one deadline, fixed before the socket is created, so time spent in one phase is missing
 * from the next.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/loopback_tcp.h"

namespace vestrant::platform {

namespace {

// Closes the socket on every return path of the exchange.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

using Steady = std::chrono::steady_clock;

// Clamped at zero, because poll takes a negative timeout as waiting without end. Parts of a
// millisecond are cut, so 0.9 ms left already counts as expired.
int MsLeft(Steady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Steady::time_point deadline) {
  for (;;) {
    // Computed anew in each round, so that interrupting signals do not prolong the wait.
    const int left = MsLeft(deadline);
    if (left == 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, left);
    // Also true when poll reports only an error or hang-up; the socket call that follows then
    // returns the cause.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

LoopbackEnd LoopbackExchange(int port, std::string_view request, int timeout_ms,
                             const std::function<bool(std::string_view piece)>& take) {
  // Checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (port < 1 || port > 65535) return LoopbackEnd::kFailed;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
  Fd s;
  s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s.fd < 0) return LoopbackEnd::kFailed;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ECONNREFUSED) return LoopbackEnd::kRefused;
    if (errno != EINPROGRESS) return LoopbackEnd::kFailed;
    if (!WaitFor(s.fd, POLLOUT, deadline)) return LoopbackEnd::kTimedOut;
    // Becoming writable only means that the connection attempt has ended; SO_ERROR tells whether
    // it succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return LoopbackEnd::kFailed;
    if (err == ECONNREFUSED) return LoopbackEnd::kRefused;
    if (err != 0) return LoopbackEnd::kFailed;
  }
  // Sends small pieces at once instead of holding them back for an acknowledgement. The result is
  // ignored because a failure costs only time.
  const int one = 1;
  ::setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  while (!request.empty()) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which ends the
    // process by default. A short send is followed by another for the remainder.
    const ssize_t n = ::send(s.fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (n > 0) {
      request.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(s.fd, POLLOUT, deadline)) return LoopbackEnd::kTimedOut;
      continue;
    }
    return errno == ECONNRESET || errno == EPIPE ? LoopbackEnd::kClosed : LoopbackEnd::kFailed;
  }
  char buf[kLoopbackPieceSize];
  for (;;) {
    const ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
    if (n > 0) {
      // The view points into buf, which the next recv overwrites, so the callback must copy what
      // it wants to keep.
      if (!take(std::string_view(buf, static_cast<std::size_t>(n)))) return LoopbackEnd::kDone;
      continue;
    }
    if (n == 0) return LoopbackEnd::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(s.fd, POLLIN, deadline)) return LoopbackEnd::kTimedOut;
      continue;
    }
    // A reset by the peer counts as closing, as it does while sending.
    return errno == ECONNRESET ? LoopbackEnd::kClosed : LoopbackEnd::kFailed;
  }
}

}  // namespace vestrant::platform
