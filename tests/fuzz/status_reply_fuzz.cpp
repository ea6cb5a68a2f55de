// A status reply of arbitrary bytes, as the server's port might send it.
// What must hold: the reader ends in the same state whether the bytes come
// at once or in pieces, never holds a packet past the limit, and what it
// gives is parsed into a one-line status whose names the player actions can
// send safely. The input is also parsed as the JSON alone.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "players/player_name.h"
#include "players/server_status.h"
#include "server/console_process.h"

namespace {

using namespace vestrant;

void CheckStatus(const ServerStatus& s) {
  for (const std::string& name : s.sample) {
    FUZZ_CHECK(IsValidPlayerName(name));
    FUZZ_CHECK(IsSingleCommandLine("kick " + name));
    FUZZ_CHECK(Split("kick " + name, " ").size() == 2);
  }
  StatusResult r;
  r.answered = true;
  r.status = s;
  const std::string line = StatusLineText(r);
  for (char ch : line) FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f);
  if (platform::NarrowIsUtf8()) {
    FUZZ_CHECK(platform::IsValidUtf8(line));
    FUZZ_CHECK(s.motd.find("\xc2\xa7") == std::string::npos);
  }
  FUZZ_CHECK(s.online >= -1 && s.max >= -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  StatusReplyReader whole;
  const StatusReplyReader::State at_once = whole.Feed(bytes);

  // The same bytes in pieces whose sizes the input's own bytes choose.
  StatusReplyReader pieces;
  std::size_t at = 0, step = 0;
  while (at < bytes.size() && pieces.Current() == StatusReplyReader::State::kMore) {
    const std::size_t n = 1 + static_cast<unsigned char>(bytes[step++ % bytes.size()]) % 17;
    pieces.Feed(bytes.substr(at, n));
    at += n;
  }
  FUZZ_CHECK(pieces.Current() == at_once);
  if (at_once == StatusReplyReader::State::kDone) {
    FUZZ_CHECK(whole.Json() == pieces.Json());
    FUZZ_CHECK(whole.Json().size() < kStatusPacketLimit);
    FUZZ_CHECK(bytes.find(whole.Json()) != std::string_view::npos);
    if (auto s = ParseStatusJson(whole.Json())) CheckStatus(*s);
  } else if (at_once == StatusReplyReader::State::kBad) {
    FUZZ_CHECK(!whole.Error().empty());
  }

  std::string error;
  if (auto s = ParseStatusJson(bytes, &error)) {
    CheckStatus(*s);
  } else {
    FUZZ_CHECK(!error.empty());
  }
  return 0;
}
