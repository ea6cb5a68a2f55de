#pragma once
// The server's own status (the "Server List Ping" every Java server since
// 1.7 answers on its port): the request, the reply's framing read with
// limits, its JSON, and the line the console page shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace vestrant {

// The largest reply packet taken. The reply is one string the protocol caps
// at 32767 UTF-16 units, at most 3 bytes of UTF-8 each (a pair of
// surrogates is 4 bytes for 2 units), so a server that keeps to it never
// sends more than 98301 bytes of JSON plus 10 of framing; a favicon makes
// real replies tens of kilobytes. Anything longer is refused before it is read.
inline constexpr std::size_t kStatusPacketLimit = 128 * 1024;
// A VarInt of the protocol is 32 bits: at most 5 bytes.
inline constexpr int kMaxVarIntBytes = 5;
// Nesting beyond this is no status (the parser's and the tree's stack).
inline constexpr int kStatusJsonDepthLimit = 32;
inline constexpr int kStatusTimeoutMs = 3000;
inline constexpr std::string_view kStatusNoReply = "无响应";

std::string EncodeVarInt(std::uint32_t value);
// The handshake (next state 1, status) for 127.0.0.1:`port`, then the
// status request.
std::string StatusRequest(int port);

// Reads one status reply packet from the bytes as they come: the packet
// length, the packet id 0 and the JSON string. It holds at most the packet
// (kStatusPacketLimit) however much is fed.
class StatusReplyReader {
 public:
  enum class State { kMore, kDone, kBad };
  State Feed(std::string_view bytes);
  State Current() const { return state_; }
  // The JSON text once kDone.
  const std::string& Json() const { return json_; }
  // Why kBad.
  const std::string& Error() const { return error_; }

 private:
  State Fail(std::string why);
  State TryParse();

  State state_ = State::kMore;
  std::string buf_;
  std::string json_;
  std::string error_;
};

// What the reply tells; texts in the narrow code page. A figure the reply
// lacks is -1.
struct ServerStatus {
  std::string version_name;
  int protocol = -1;
  int online = -1;
  int max = -1;
  // The sample's names that are valid player names (players/player_name.h),
  // in the reply's order; whether the reply had a sample at all.
  std::vector<std::string> sample;
  bool has_sample = false;
  // The description as plain text: a chat component's "text" and "extra"
  // joined, "§" codes and control characters taken out, on one line.
  std::string motd;
};

// None, with `error` set, for a reply that is no JSON object or nests too deep.
std::optional<ServerStatus> ParseStatusJson(std::string_view json, std::string* error = nullptr);

struct StatusResult {
  bool answered = false;
  ServerStatus status;
  int latency_ms = 0;
  // Why not answered (for the log and tests).
  std::string why;
};

// Asks 127.0.0.1:`port`; blocks for at most `timeout_ms` (worker thread).
StatusResult QueryServerStatus(int port, Clock& clock, int timeout_ms = kStatusTimeoutMs);

// "在线 3/20 · 延迟 2 ms · 1.21.4 · MOTD", or "无响应".
std::string StatusLineText(const StatusResult& result);

}  // namespace vestrant
