#pragma once
// One request and its reply over TCP to this machine's own loopback address
// (the status query of the server the manager runs).
#include <functional>
#include <string_view>

namespace vestrant::platform {

enum class LoopbackEnd {
  kDone,      // `take` wanted no more
  kClosed,    // the peer closed the connection first
  kRefused,   // nothing listens on the port
  kTimedOut,  // the whole exchange took longer than its limit
  kFailed,    // any other socket error, or a port out of range
};

// Connects to 127.0.0.1:`port`, sends `request`, and hands each piece of
// the reply to `take` (pieces of at most kLoopbackPieceSize bytes) until
// `take` answers false or the peer closes. Connect, send and receive
// together end after `timeout_ms`, however slowly the peer sends.
inline constexpr int kLoopbackPieceSize = 4096;
LoopbackEnd LoopbackExchange(int port, std::string_view request, int timeout_ms,
                             const std::function<bool(std::string_view piece)>& take);

}  // namespace vestrant::platform
