/*
 * Asks a Java server on the loopback address for its status and turns the reply into one line of
 * text. QueryServerStatus sends the bytes of StatusRequest and feeds what comes back to a
 * StatusReplyReader, which gathers one length-prefixed packet and takes the JSON string out of it.
 * ParseStatusJson then checks the nesting, parses, and copies the wanted fields into a
 * ServerStatus, cleaning text while it is still UTF-8 and converting it to the narrow code page
 * last. StatusLineText formats the outcome. The reader serves one reply: once done or bad, it
 * stays so.
 */
#include "players/server_status.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "platform/codepage.h"
#include "platform/loopback_tcp.h"
#include "players/player_name.h"

namespace vestrant {

namespace {

using Json = nlohmann::json;

// More names than a list shows are not kept.
constexpr std::size_t kSampleLimit = 100;
// Beyond this the description is cut (a label shows one line).
constexpr std::size_t kMotdLimit = 512;

// kShort may still be completed by more bytes; kTooLong can't be mended.
enum class VarIntRead { kOk, kShort, kTooLong };

// A VarInt at the front of `in`; `used` its bytes.
VarIntRead ReadVarInt(std::string_view in, std::uint32_t& value, std::size_t& used) {
  value = 0;
  for (int i = 0; i < kMaxVarIntBytes; ++i) {
    if (static_cast<std::size_t>(i) >= in.size()) return VarIntRead::kShort;
    const auto b = static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    // Seven bits a byte, lowest group first: AC 02 is 0x2C + (2 << 7) = 300. The fifth byte is
    // shifted by 28, so only its low four bits fit.
    value |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) {
      used = static_cast<std::size_t>(i) + 1;
      return VarIntRead::kOk;
    }
  }
  return VarIntRead::kTooLong;
}

// Deeper than the limit, counted outside strings; cheap, and run before the
// parser so neither it nor the tree's destructor recurses far.
bool NestsTooDeep(std::string_view json) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      // Steps over the escaped character, so that \" doesn't end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // 32 open brackets pass, the 33rd is refused.
      if (++depth > kStatusJsonDepthLimit) return true;
    } else if (c == '}' || c == ']') {
      // Stray closers can take the count below zero; that does no harm, as the parser stops at the
      // first of them.
      --depth;
    }
  }
  return false;
}

// The bytes of one UTF-8 sequence starting with `lead` (valid input).
std::size_t SequenceLength(unsigned char lead) {
  // The order matters: a lead of 0xf0 or more would also pass the 0xe0 test.
  if (lead < 0x80) return 1;
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  return 2;
}

// Zero-width and direction controls that would turn or hide a label's text.
bool IsInvisibleFormat(std::string_view seq) {
  if (seq.size() != 3) return false;
  const auto b0 = static_cast<unsigned char>(seq[0]), b1 = static_cast<unsigned char>(seq[1]),
             b2 = static_cast<unsigned char>(seq[2]);
  if (b0 == 0xef && b1 == 0xbb && b2 == 0xbf) return true;  // U+FEFF
  if (b0 != 0xe2) return false;
  if (b1 == 0x80 && ((b2 >= 0x8b && b2 <= 0x8f) || (b2 >= 0xaa && b2 <= 0xae))) return true;  // 200B-200F, 202A-202E
  return b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9;                                              // 2066-2069
}

// Valid UTF-8 as one plain line: "§" and the character after it out,
// control and invisible characters as one blank, blanks not doubled.
std::string PlainLine(std::string_view utf8) {
  std::string out;
  // The limit is tested between sequences, so the cut never splits a character; a four-byte one
  // added at 511 bytes gives 515.
  for (std::size_t i = 0; i < utf8.size() && out.size() < kMotdLimit;) {
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view seq = utf8.substr(i, n);
    i += n;
    // "§" is C2 A7; it goes together with the whole character after it, so "§aHi" becomes "Hi".
    if (seq == "\xc2\xa7") {
      if (i < utf8.size()) i += std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
      continue;
    }
    const bool control = n == 1 && (static_cast<unsigned char>(seq[0]) < 0x20 || seq[0] == 0x7f);
    const bool c1 = n == 2 && static_cast<unsigned char>(seq[0]) == 0xc2 && static_cast<unsigned char>(seq[1]) < 0xa0;
    if (control || c1 || IsInvisibleFormat(seq) || seq == " ") {
      // A blank is added only after visible text, which also drops leading ones: "A \n B" becomes
      // "A B".
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out.append(seq);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A chat component's text: a string, or "text" then each of "extra".
void ComponentText(const Json& c, std::string& out) {
  // Stops the gathering early; one long string is still added whole, and PlainLine makes the final
  // cut.
  if (out.size() >= kMotdLimit) return;
  if (c.is_string()) {
    out += c.get_ref<const std::string&>();
    return;
  }
  if (c.is_array()) {
    for (const Json& part : c) ComponentText(part, out);
    return;
  }
  if (!c.is_object()) return;
  // Own text before the children keeps the reading order: {"text":"A","extra":["B",{"text":"C"}]}
  // gives "ABC". NestsTooDeep has bounded the recursion.
  if (auto t = c.find("text"); t != c.end() && t->is_string()) out += t->get_ref<const std::string&>();
  if (auto e = c.find("extra"); e != c.end() && e->is_array()) {
    for (const Json& part : *e) ComponentText(part, out);
  }
}

// Gives -1 for a missing, non-integer, negative or too large value. The range is checked as long
// long, so 2147483648 is refused instead of wrapping.
int IntField(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return -1;
  const auto v = it->get<long long>();
  return v < 0 || v > 0x7fffffff ? -1 : static_cast<int>(v);
}

std::string TextIn(std::string_view utf8) { return platform::CodePage::System().FromUtf8(utf8); }

}  // namespace

// The loop body runs at least once, so 0 gives one byte; 300 gives AC 02 and 0xffffffff five
// bytes.
std::string EncodeVarInt(std::uint32_t value) {
  std::string out;
  do {
    unsigned char b = value & 0x7f;
    value >>= 7;
    if (value) b |= 0x80;
    out += static_cast<char>(b);
  } while (value);
  return out;
}

// The body is built first because its length goes in front: 1 + 5 + 1 + 9 + 2 + 1 = 19 bytes,
// prefix 0x13.
std::string StatusRequest(int port) {
  constexpr std::string_view kHost = "127.0.0.1";
  std::string body;
  body += EncodeVarInt(0);  // handshake
  // The protocol version -1: a client that asks which version the server is.
  body += EncodeVarInt(0xffffffffu);
  body += EncodeVarInt(static_cast<std::uint32_t>(kHost.size()));
  body += kHost;
  // The port goes high byte first, unlike the VarInts: 25565 is 63 DD.
  body += static_cast<char>((port >> 8) & 0xff);
  body += static_cast<char>(port & 0xff);
  body += EncodeVarInt(1);  // next state: status
  std::string out = EncodeVarInt(static_cast<std::uint32_t>(body.size())) + body;
  out += EncodeVarInt(1);  // the status request: length 1, packet id 0
  out += EncodeVarInt(0);
  return out;
}

StatusReplyReader::State StatusReplyReader::Fail(std::string why) {
  error_ = std::move(why);
  buf_.clear();
  buf_.shrink_to_fit();
  return state_ = State::kBad;
}

StatusReplyReader::State StatusReplyReader::Feed(std::string_view bytes) {
  if (state_ != State::kMore) return state_;
  // Never more than the longest packet and its length field.
  const std::size_t room = kStatusPacketLimit + kMaxVarIntBytes - buf_.size();
  buf_.append(bytes.substr(0, std::min(bytes.size(), room)));
  return TryParse();
}

// Starts again from the front of buf_ on each call; until the packet is whole, only its length
// field is read anew.
StatusReplyReader::State StatusReplyReader::TryParse() {
  std::uint32_t length = 0;
  std::size_t head = 0;
  switch (ReadVarInt(buf_, length, head)) {
    case VarIntRead::kShort:
      return State::kMore;
    case VarIntRead::kTooLong:
      return Fail("包长度字段超过5字节");
    case VarIntRead::kOk:
      break;
  }
  // Checked before waiting for the rest, so an oversized packet fails as soon as its length is
  // known.
  if (length == 0 || length > kStatusPacketLimit) return Fail("包长度超出限制：" + std::to_string(length));
  if (buf_.size() - head < length) return State::kMore;
  std::string_view packet = std::string_view(buf_).substr(head, length);
  std::uint32_t id = 0, size = 0;
  std::size_t used = 0;
  // The packet is complete here, so a short VarInt is an error and no longer a reason to wait.
  if (ReadVarInt(packet, id, used) != VarIntRead::kOk || id != 0) return Fail("不是状态回复包");
  packet.remove_prefix(used);
  if (ReadVarInt(packet, size, used) != VarIntRead::kOk) return Fail("字符串长度字段有误");
  packet.remove_prefix(used);
  if (size > packet.size()) return Fail("字符串长度超出包长度");
  // Copied before buf_ is cleared, because `packet` points into it.
  json_.assign(packet.substr(0, size));
  buf_.clear();
  buf_.shrink_to_fit();
  return state_ = State::kDone;
}

std::optional<ServerStatus> ParseStatusJson(std::string_view json, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<ServerStatus> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (NestsTooDeep(json)) return fail("JSON嵌套过深");
  // With `false` a syntax error or invalid UTF-8 gives a discarded value instead of an exception;
  // PlainLine relies on the text being valid.
  const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("回复不是JSON对象");
  ServerStatus s;
  // A part that is missing or of the wrong type keeps its defaults and doesn't fail the reply.
  if (auto v = doc.find("version"); v != doc.end() && v->is_object()) {
    if (auto n = v->find("name"); n != v->end() && n->is_string()) {
      s.version_name = TextIn(PlainLine(n->get_ref<const std::string&>()));
    }
    s.protocol = IntField(*v, "protocol");
  }
  if (auto p = doc.find("players"); p != doc.end() && p->is_object()) {
    s.online = IntField(*p, "online");
    s.max = IntField(*p, "max");
    if (auto sample = p->find("sample"); sample != p->end() && sample->is_array()) {
      // Set even for an empty array, so "no names" differs from "no sample".
      s.has_sample = true;
      for (const Json& entry : *sample) {
        // Counts the names kept, not the entries seen.
        if (s.sample.size() >= kSampleLimit) break;
        if (!entry.is_object()) continue;
        auto n = entry.find("name");
        if (n == entry.end() || !n->is_string()) continue;
        // Not run through PlainLine: a name with control characters must be refused, not altered
        // into another name. Conversion comes first because the check reads the narrow code page.
        std::string name = TextIn(n->get_ref<const std::string&>());
        if (IsValidPlayerName(name)) s.sample.push_back(std::move(name));
      }
    }
  }
  if (auto d = doc.find("description"); d != doc.end()) {
    std::string text;
    ComponentText(*d, text);
    s.motd = TextIn(PlainLine(text));
  }
  return s;
}

StatusResult QueryServerStatus(int port, Clock& clock, int timeout_ms) {
  StatusResult result;
  StatusReplyReader reader;
  const std::int64_t started = clock.NowMs();
  const platform::LoopbackEnd end = platform::LoopbackExchange(
      port, StatusRequest(port), timeout_ms,
      [&reader](std::string_view piece) { return reader.Feed(piece) == StatusReplyReader::State::kMore; });
  const std::int64_t took = clock.NowMs() - started;
  // The reader's verdict comes before `end`: a malformed reply reports its own reason, and a
  // complete one counts however the exchange ended.
  if (reader.Current() == StatusReplyReader::State::kBad) {
    result.why = reader.Error();
    return result;
  }
  if (reader.Current() != StatusReplyReader::State::kDone) {
    switch (end) {
      case platform::LoopbackEnd::kRefused:
        result.why = "端口无人监听";
        break;
      case platform::LoopbackEnd::kTimedOut:
        result.why = "超时";
        break;
      default:
        result.why = "连接中断";
        break;
    }
    return result;
  }
  std::optional<ServerStatus> status = ParseStatusJson(reader.Json(), &result.why);
  if (!status) return result;
  result.answered = true;
  result.status = std::move(*status);
  // Held at 0 in case the clock went back meanwhile.
  result.latency_ms = took < 0 ? 0 : static_cast<int>(took);
  return result;
}

// Unknown figures show as "?", as in "在线 ?/20"; an empty version or description is left out with
// its dot.
std::string StatusLineText(const StatusResult& result) {
  if (!result.answered) return std::string(kStatusNoReply);
  const ServerStatus& s = result.status;
  constexpr std::string_view kDot = " · ";
  std::string out = "在线 ";
  out += s.online >= 0 ? std::to_string(s.online) : "?";
  out += '/';
  out += s.max >= 0 ? std::to_string(s.max) : "?";
  out += kDot;
  out += "延迟 " + std::to_string(result.latency_ms) + " ms";
  if (!s.version_name.empty()) {
    out += kDot;
    out += s.version_name;
  }
  if (!s.motd.empty()) {
    out += kDot;
    out += s.motd;
  }
  return out;
}

}  // namespace vestrant
