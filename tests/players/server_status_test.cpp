// The status reply read with limits (framing and JSON), and the line the
// console page shows.
#include "players/server_status.h"

#include <gtest/gtest.h>

#include <string>

namespace vestrant {
namespace {

// The outer length counts the id, the string length and the JSON, but not itself: the 44 bytes of
// JSON in the byte-by-byte test make a body of 46 and a packet of 47.
std::string Packet(const std::string& json) {
  std::string body = EncodeVarInt(0) + EncodeVarInt(static_cast<std::uint32_t>(json.size())) + json;
  return EncodeVarInt(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(StatusRequestTest, HandshakeAsksForTheStatusOfTheLoopbackPort) {
  const std::string r = StatusRequest(25565);
  // length, id 0, protocol -1 (5 bytes), "127.0.0.1", port 0x63DD, next state 1; then the request.
  const std::string handshake =
      std::string("\x00", 1) + "\xff\xff\xff\xff\x0f" + "\x09" + "127.0.0.1" + "\x63\xdd" + "\x01";
  // The handshake is 1 + 5 + 1 + 9 + 2 + 1 = 19 bytes, so one plain byte serves as its VarInt
  // length. The explicit size 2 keeps the request's NUL id, at which a C string would end.
  EXPECT_EQ(r, std::string(1, static_cast<char>(handshake.size())) + handshake + std::string("\x01\x00", 2));
  // 300 is 2 * 128 + 44: the low seven bits go first, 0x2C with the continue bit making 0xAC, then
  // 2.
  EXPECT_EQ(EncodeVarInt(300), "\xac\x02");
  EXPECT_EQ(EncodeVarInt(0xffffffffu).size(), 5u);
}

TEST(StatusReplyReaderTest, ReadsOnePacketWholeOrByteByByte) {
  const std::string json = R"({"version":{"name":"1.21.4","protocol":769}})";
  const std::string wire = Packet(json) + "trailing bytes are not read";
  StatusReplyReader whole;
  EXPECT_EQ(whole.Feed(wire), StatusReplyReader::State::kDone);
  EXPECT_EQ(whole.Json(), json);

  StatusReplyReader split;
  std::size_t i = 0;
  for (; i < wire.size(); ++i) {
    // Stops at the first state other than kMore, so i is the index of the byte that ended the
    // packet, 46 here. If none did, i reaches wire.size() and the checks below fail.
    if (split.Feed(wire.substr(i, 1)) != StatusReplyReader::State::kMore) break;
  }
  EXPECT_EQ(split.Current(), StatusReplyReader::State::kDone);
  EXPECT_EQ(i + 1, Packet(json).size()) << "done with the packet's last byte";
  EXPECT_EQ(split.Json(), json);
}

TEST(StatusReplyReaderTest, RefusesHostileFraming) {
  struct Case {
    const char* what;
    std::string wire;
  };
  const std::string big(kStatusPacketLimit + 1, 'x');
  // Some lengths come without the body they promise, so the reader must refuse on the length alone
  // instead of waiting with kMore. 0x80000000 is negative as a signed 32-bit number. In the string
  // that is too long, one byte is left where 127 are announced.
  const Case cases[] = {
      {"a VarInt of 6 bytes", std::string("\xff\xff\xff\xff\xff\x01", 6)},
      {"a length past the limit", EncodeVarInt(static_cast<std::uint32_t>(kStatusPacketLimit + 1))},
      {"a length of 10 MB", EncodeVarInt(10u << 20) + std::string(4096, '{')},
      {"a negative length", EncodeVarInt(0x80000000u)},
      {"a length of zero", std::string("\x00", 1)},
      {"another packet id", EncodeVarInt(3) + "\x05\x01x"},
      {"a string longer than its packet", EncodeVarInt(3) + std::string("\x00\x7f", 2) + "x"},
      {"a string length of 6 bytes", EncodeVarInt(8) + std::string("\x00\xff\xff\xff\xff\xff\x01x", 8)},
  };
  for (const Case& c : cases) {
    StatusReplyReader reader;
    EXPECT_EQ(reader.Feed(c.wire), StatusReplyReader::State::kBad) << c.what;
    EXPECT_FALSE(reader.Error().empty()) << c.what;
    // Nothing more is taken.
    EXPECT_EQ(reader.Feed(big), StatusReplyReader::State::kBad) << c.what;
  }
  // The limit itself is a packet.
  const std::string at_limit =
      Packet("\"" + std::string(kStatusPacketLimit - 2 - EncodeVarInt(kStatusPacketLimit).size() - 1, 'a') + "\"");
  // The filler leaves room for two quotes, the id byte and the string length, so the body is
  // exactly kStatusPacketLimit bytes. That holds while the JSON's size encodes to as many bytes as
  // the limit does.
  StatusReplyReader reader;
  EXPECT_EQ(reader.Feed(at_limit), StatusReplyReader::State::kDone);
}

TEST(StatusJsonTest, TakesTheFieldsAndMakesTheDescriptionPlain) {
  // JSON escapes: the reply is UTF-8 whatever the code page of these literals.
  const std::string json =
      R"({"version":{"name":"Paper 1.21.4","protocol":769},)"
      R"("players":{"max":20,"online":3,"sample":[{"name":"Steve","id":"x"},{"name":"@a","id":"y"},)"
      R"({"name":"a b"},{"id":"no name"},"not an object",{"name":"\u5c0f\u660e"}]},)"
      R"("description":{"text":"\u00a7aHello ","extra":["\u00a7lbig ",{"text":"world","extra":[{"text":"\n\u7b2c\u4e8c\u884c"}]}]},)"
      R"("favicon":"data:image/png;base64,AAAA"})";
  std::string error;
  const std::optional<ServerStatus> s = ParseStatusJson(json, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->version_name, "Paper 1.21.4");
  EXPECT_EQ(s->protocol, 769);
  EXPECT_EQ(s->max, 20);
  EXPECT_EQ(s->online, 3);
  EXPECT_TRUE(s->has_sample);
  // Two of six entries stay: "@a", the name with a blank, the object without a name and the bare
  // string are skipped without failing the reply.
  EXPECT_EQ(s->sample, (std::vector<std::string>{"Steve", "小明"}));
  // Each text comes before its own extra, depth first. A section sign goes together with the
  // character after it, and the line break turns into a blank.
  EXPECT_EQ(s->motd, "Hello big world 第二行");
}

TEST(StatusJsonTest, OddButValidRepliesAndRefusedOnes) {
  struct Case {
    const char* json;
    bool ok;
    const char* motd;
    int online;
  };
  // A count that is missing, negative or written as 1e3 reads as -1 and does not refuse the reply.
  // Of a terminal escape only the control character goes, so "[31m" stays as text. Refused are a
  // top level that is no object, cut JSON and bytes that are not UTF-8.
  const Case cases[] = {
      {R"({"description":"\u00a74\u00a7lRed\u00a7r plain"})", true, "Red plain", -1},
      {R"({"description":"\u202egnirts\u200b \u001b[31mx"})", true, "gnirts [31mx", -1},
      {R"({"players":{"online":-5,"max":"20"}})", true, "", -1},
      {R"({"players":{"online":1e3}})", true, "", -1},
      {R"({})", true, "", -1},
      {R"({"players":{"online":7}})", true, "", 7},
      {R"([1,2])", false, "", -1},
      {R"("text")", false, "", -1},
      {R"({"description":)", false, "", -1},
      {"\xff\xfe{}", false, "", -1},
      {"{\"description\":\"\xc3\x28\"}", false, "", -1},
  };
  for (const Case& c : cases) {
    const std::optional<ServerStatus> s = ParseStatusJson(c.json);
    ASSERT_EQ(s.has_value(), c.ok) << c.json;
    if (!s) continue;
    EXPECT_EQ(s->motd, c.motd) << c.json;
    EXPECT_EQ(s->online, c.online) << c.json;
  }
  // Nesting that would run a recursive reader or destructor deep.
  std::string deep = R"({"description":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::string error;
  EXPECT_FALSE(ParseStatusJson(deep, &error));
  EXPECT_FALSE(error.empty());
  const std::string ok_depth = R"({"description":{"extra":[{"extra":[{"text":"deep"}]}]}})";
  ASSERT_TRUE(ParseStatusJson(ok_depth));
  EXPECT_EQ(ParseStatusJson(ok_depth)->motd, "deep");
}

TEST(StatusLineTest, SaysTheFiguresOrThatNothingAnswered) {
  StatusResult r;
  EXPECT_EQ(StatusLineText(r), "无响应");
  r.answered = true;
  r.latency_ms = 2;
  r.status.online = 3;
  r.status.max = 20;
  r.status.version_name = "1.21.4";
  r.status.motd = "A Minecraft Server";
  EXPECT_EQ(StatusLineText(r), "在线 3/20 · 延迟 2 ms · 1.21.4 · A Minecraft Server");
  // Only the status is reset: the latency belongs to the result and stays, unknown counts show as
  // "?", and the empty version and description go along with their separators.
  r.status = {};
  EXPECT_EQ(StatusLineText(r), "在线 ?/? · 延迟 2 ms");
}

}  // namespace
}  // namespace vestrant
