// The console's output decoder and command encoder, for a GBK code page (a
// Chinese Windows) and for a UTF-8 one (Linux). Bytes are written out, since
// narrow literals differ between the builds.
#include "server/console_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vestrant {
namespace {

using platform::CodePage;

const std::string kNiHaoUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kNiHaoGbk = "\xC4\xE3\xBA\xC3";
const std::string kXiaoMingUtf8 = "\xE5\xB0\x8F\xE6\x98\x8E";  // 小明
const std::string kXiaoMingGbk = "\xD0\xA1\xC3\xF7";
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";

const CodePage& Gbk() {
  static const std::unique_ptr<CodePage> gbk = CodePage::Named("GBK");
  return *gbk;
}
const CodePage& Utf8() {
  static const std::unique_ptr<CodePage> utf8 = CodePage::Named("UTF-8");
  return *utf8;
}

std::string Chat(const std::string& name, const std::string& text) {
  return "[12:00:00 INFO]: <" + name + "> " + text + "\n";
}

struct DecodeCase {
  const char* what;
  bool gbk_code_page;
  ConsoleEncodingMode mode;
  std::vector<std::string> reads;
  std::string shown;
  bool seen_utf8;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }
};

class ConsoleDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ConsoleDecoding, ShowsEachLineInTheCodePage) {
  const DecodeCase& c = GetParam();
  ASSERT_NE(CodePage::Named("GBK"), nullptr);
  ConsoleEncoding encoding(c.gbk_code_page ? Gbk() : Utf8());
  encoding.SetModes(c.mode, ConsoleEncodingMode::kAuto);
  ConsoleDecoder decoder(encoding);
  std::string shown;
  for (const std::string& read : c.reads) {
    std::string out = decoder.Feed(read);
    // Only whole lines come out of a read.
    if (!out.empty()) {
      EXPECT_EQ(out.back(), '\n') << out;
    }
    shown += out;
  }
  EXPECT_FALSE(decoder.HasPending());
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(encoding.SeenUtf8Line(), c.seen_utf8);
}

const std::string kAscii = "[12:00:00 INFO]: Done (1.2s)! For help, type \"help\" or \"?\"\n";
// 259 bytes of one line before its Chinese, so that a 260-byte read cuts the character.
const std::string kLong = "[12:00:00 INFO]: " + std::string(259 - 17, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleDecoding,
    ::testing::Values(
        DecodeCase{"ASCII passes", true, ConsoleEncodingMode::kAuto, {kAscii + kAscii}, kAscii + kAscii, false},
        DecodeCase{"GBK line stays GBK",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {Chat(kXiaoMingGbk, kNiHaoGbk)},
                   Chat(kXiaoMingGbk, kNiHaoGbk),
                   false},
        DecodeCase{"UTF-8 line becomes GBK",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {Chat(kXiaoMingUtf8, kNiHaoUtf8)},
                   Chat(kXiaoMingGbk, kNiHaoGbk),
                   true},
        DecodeCase{"a character GBK lacks is ?",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {Chat(kXiaoMingUtf8, kEmojiUtf8)},
                   Chat(kXiaoMingGbk, "?"),
                   true},
        // The GBK line (not valid UTF-8) decides the run; a line valid both
        // ways then follows it.
        DecodeCase{"mixed lines in one read: the first evidence decides the run",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {kAscii + Chat(kXiaoMingGbk, kNiHaoGbk) + Chat(kXiaoMingUtf8, kNiHaoUtf8) + "\r\n" + kAscii},
                   kAscii + Chat(kXiaoMingGbk, kNiHaoGbk) + Chat(kXiaoMingUtf8, kNiHaoUtf8) + "\r\n" + kAscii,
                   false},
        DecodeCase{"invalid UTF-8 makes the line code page",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {Chat(kXiaoMingUtf8, kNiHaoUtf8 + "\xFF")},
                   Chat(kXiaoMingUtf8, kNiHaoUtf8 + "\xFF"),
                   false},
        DecodeCase{"UTF-8 character cut by a 260-byte read",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {kLong + kNiHaoUtf8.substr(0, 1), kNiHaoUtf8.substr(1) + kXiaoMingUtf8 + "\n"},
                   kLong + kNiHaoGbk + kXiaoMingGbk + "\n",
                   true},
        DecodeCase{"GBK character cut by a 260-byte read",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {kLong + kNiHaoGbk.substr(0, 1), kNiHaoGbk.substr(1) + "\n"},
                   kLong + kNiHaoGbk + "\n",
                   false},
        DecodeCase{"a line over three reads is one decision",
                   true,
                   ConsoleEncodingMode::kAuto,
                   {"[1 INFO]: <" + kXiaoMingUtf8.substr(0, 2), kXiaoMingUtf8.substr(2) + "> ", kNiHaoUtf8 + "\n"},
                   "[1 INFO]: <" + kXiaoMingGbk + "> " + kNiHaoGbk + "\n",
                   true},
        DecodeCase{"ANSI takes UTF-8 bytes as they are",
                   true,
                   ConsoleEncodingMode::kAnsi,
                   {Chat(kXiaoMingUtf8, kNiHaoUtf8)},
                   Chat(kXiaoMingUtf8, kNiHaoUtf8),
                   false},
        DecodeCase{"UTF-8 setting turns GBK bytes into ?",
                   true,
                   ConsoleEncodingMode::kUtf8,
                   {Chat("A", kNiHaoGbk)},
                   Chat("A",
                        "??"
                        "??"),
                   true},
        DecodeCase{"UTF-8 code page: UTF-8 lines pass",
                   false,
                   ConsoleEncodingMode::kAuto,
                   {kAscii + Chat(kXiaoMingUtf8, kNiHaoUtf8)},
                   kAscii + Chat(kXiaoMingUtf8, kNiHaoUtf8),
                   true},
        DecodeCase{"UTF-8 code page: other bytes pass as the code page's",
                   false,
                   ConsoleEncodingMode::kAuto,
                   {Chat(kXiaoMingGbk, kNiHaoGbk)},
                   Chat(kXiaoMingGbk, kNiHaoGbk),
                   false},
        DecodeCase{"UTF-8 code page, UTF-8 setting: ill-formed bytes are ?",
                   false,
                   ConsoleEncodingMode::kUtf8,
                   {Chat("A", "\xC4\xE3")},
                   Chat("A", "??"),
                   true}));

TEST(ConsoleDecoderTest, QuietServerShowsAnUnfinishedLine) {
  ConsoleEncoding encoding(Gbk());
  ConsoleDecoder decoder(encoding);
  // The prompt after a command waits for input with no line end.
  EXPECT_EQ(decoder.Feed(kAscii + ">"), kAscii);
  ASSERT_TRUE(decoder.HasPending());
  EXPECT_EQ(decoder.Flush(), ">");
  EXPECT_FALSE(decoder.HasPending());
  EXPECT_EQ(decoder.Feed(kAscii), kAscii);

  // A question in UTF-8, cut inside its last character: the whole characters
  // show, the cut one waits for its bytes.
  EXPECT_EQ(decoder.Feed("<" + kXiaoMingUtf8 + kNiHaoUtf8.substr(0, 4)), "");
  EXPECT_EQ(decoder.Flush(), "<" + kXiaoMingGbk + kNiHaoGbk.substr(0, 2));
  EXPECT_TRUE(decoder.HasPending());
  EXPECT_EQ(decoder.Flush(), "");
  EXPECT_EQ(decoder.Feed(kNiHaoUtf8.substr(4) + "?\n"), kNiHaoGbk.substr(2) + "?\n");
  EXPECT_TRUE(encoding.SeenUtf8Line());
}

TEST(ConsoleDecoderTest, RestOfALineKeepsTheDecisionOfItsStart) {
  ConsoleEncoding encoding(Gbk());
  ConsoleDecoder decoder(encoding);
  // GBK start: the rest is GBK too, even where it would pass as UTF-8.
  EXPECT_EQ(decoder.Feed("<" + kXiaoMingGbk), "");
  EXPECT_EQ(decoder.Flush(), "<" + kXiaoMingGbk);
  // 0xC3 0xA9 is valid UTF-8 ("é") and two GBK bytes.
  EXPECT_EQ(decoder.Feed("> \xC3\xA9\n"), "> \xC3\xA9\n");
  EXPECT_FALSE(encoding.SeenUtf8Line());
  // The next line decides afresh where it cannot be GBK ("说" in UTF-8),
  // though the run stays GBK.
  EXPECT_EQ(decoder.Feed("\xE8\xAF\xB4\n"), "\xCB\xB5\n");
  EXPECT_FALSE(encoding.SeenUtf8Line());
}

TEST(ConsoleDecoderTest, EndOfOutputLetsEverythingOut) {
  ConsoleEncoding encoding(Gbk());
  ConsoleDecoder gbk(encoding);
  EXPECT_EQ(gbk.Feed("bye " + kNiHaoGbk.substr(0, 3)), "");
  EXPECT_EQ(gbk.Finish(), "bye " + kNiHaoGbk.substr(0, 2) + "?");
  EXPECT_FALSE(gbk.HasPending());
  // Another run, known to be UTF-8.
  encoding.ResetRun();
  encoding.NoteOutput(RunEncoding::kUtf8);
  ConsoleDecoder utf8(encoding);
  EXPECT_EQ(utf8.Feed("bye " + kNiHaoUtf8.substr(0, 4)), "");
  EXPECT_EQ(utf8.Finish(), "bye " + kNiHaoGbk.substr(0, 2) + "?");
}

TEST(ConsoleDecoderTest, EndlessLineIsLetOutInWholeCharacters) {
  ConsoleEncoding encoding(Gbk());
  ConsoleDecoder decoder(encoding);
  std::string shown;
  std::string sent;
  for (int i = 0; i < 4000; ++i) sent += kNiHaoUtf8;  // 24000 bytes, no line end
  for (std::size_t at = 0; at < sent.size(); at += 260) shown += decoder.Feed(sent.substr(at, 260));
  EXPECT_GT(shown.size(), 0u) << "output is not held back for ever";
  EXPECT_LE(decoder.HasPending() ? 1 : 0, 1);
  shown += decoder.Finish();
  std::string expected;
  for (int i = 0; i < 4000; ++i) expected += kNiHaoGbk;
  EXPECT_EQ(shown, expected);
}

TEST(ConsoleDecoderTest, HowReadsCutTheOutputChangesNothing) {
  std::string output;
  for (int i = 0; i < 200; ++i) {
    output += kAscii + Chat(kXiaoMingGbk, kNiHaoGbk) + Chat(kXiaoMingUtf8, kNiHaoUtf8 + kEmojiUtf8) +
              Chat("A", kNiHaoUtf8 + "\xFF") + "\r\n";
  }
  for (const CodePage* cp : {&Gbk(), &Utf8()}) {
    ConsoleEncoding encoding(*cp);
    ConsoleDecoder whole(encoding);
    const std::string expected = whole.Feed(output) + whole.Finish();
    unsigned seed = 12345;
    for (int round = 0; round < 20; ++round) {
      ConsoleDecoder decoder(encoding);
      std::string shown;
      for (std::size_t at = 0; at < output.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = 1 + (seed >> 16) % 300;
        shown += decoder.Feed(std::string_view(output).substr(at, n));
        at += n;
      }
      shown += decoder.Finish();
      ASSERT_EQ(shown, expected) << "round " << round;
    }
  }
}

TEST(ConsoleEncodingTest, CommandsFollowTheServersOutput) {
  ConsoleEncoding encoding(Gbk());
  const std::string typed = "say " + kNiHaoGbk;
  struct Case {
    ConsoleEncodingMode input;
    bool seen;
    std::string sent;
  };
  for (const Case& c :
       {Case{ConsoleEncodingMode::kAuto, false, typed}, Case{ConsoleEncodingMode::kAuto, true, "say " + kNiHaoUtf8},
        Case{ConsoleEncodingMode::kUtf8, false, "say " + kNiHaoUtf8}, Case{ConsoleEncodingMode::kAnsi, true, typed}}) {
    encoding.ResetRun();
    encoding.SetModes(ConsoleEncodingMode::kAuto, c.input);
    if (c.seen) {
      // The reader thread sees a UTF-8 line; the GUI thread sends next.
      std::thread reader([&] {
        ConsoleDecoder decoder(encoding);
        decoder.Feed(Chat(kXiaoMingUtf8, kNiHaoUtf8));
      });
      reader.join();
    }
    EXPECT_EQ(encoding.EncodeCommand(typed), c.sent)
        << ConsoleEncodingModeValue(c.input) << (c.seen ? " after a UTF-8 line" : "");
  }
  // A new run starts in the code page again.
  encoding.SetModes(ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kAuto);
  encoding.NoteUtf8Line();
  encoding.ResetRun();
  EXPECT_EQ(encoding.EncodeCommand(typed), typed);
  // On a UTF-8 code page there is nothing to convert.
  ConsoleEncoding utf8(Utf8());
  utf8.SetModes(ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kUtf8);
  EXPECT_EQ(utf8.EncodeCommand("say " + kNiHaoUtf8), "say " + kNiHaoUtf8);
}

TEST(ConsoleEncodingTest, SettingValues) {
  EXPECT_EQ(ParseConsoleEncodingMode("auto"), ConsoleEncodingMode::kAuto);
  EXPECT_EQ(ParseConsoleEncodingMode("UTF-8"), ConsoleEncodingMode::kUtf8);
  EXPECT_EQ(ParseConsoleEncodingMode("ANSI"), ConsoleEncodingMode::kAnsi);
  // A missing key or a hand-edited value is the default.
  EXPECT_EQ(ParseConsoleEncodingMode(""), ConsoleEncodingMode::kAuto);
  EXPECT_EQ(ParseConsoleEncodingMode("utf8"), ConsoleEncodingMode::kAuto);
  for (auto mode : {ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kUtf8, ConsoleEncodingMode::kAnsi}) {
    EXPECT_EQ(ParseConsoleEncodingMode(ConsoleEncodingModeValue(mode)), mode);
  }
}

}  // namespace
}  // namespace vestrant

namespace vestrant {
namespace {

// A player's chat line may carry characters that reorder or hide what the
// console shows ("evil\u202E joined" reads "live joined"): each becomes a
// visible escape, whatever the code page, the output setting or the reads.
TEST(ConsoleDecoderTest, BidiAndInvisibleCharactersShowAsEscapes) {
  struct Hostile {
    const char* what;
    std::string bytes;    // UTF-8
    std::string escaped;  // as shown
  };
  const std::vector<Hostile> hostile = {
      {"right-to-left override", "evil\xE2\x80\xAE joined", "evil\\u202E joined"},
      {"embeddings and pop",
       "\xE2\x80\xAA"
       "a"
       "\xE2\x80\xAB"
       "b"
       "\xE2\x80\xAC",
       "\\u202Aa\\u202Bb\\u202C"},
      {"isolates",
       "\xE2\x81\xA6"
       "x"
       "\xE2\x81\xA7"
       "y"
       "\xE2\x81\xA8"
       "\xE2\x81\xA9",
       "\\u2066x\\u2067y\\u2068\\u2069"},
      {"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
      {"zero width",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8C\xE2\x80\x8D"
       "c\xE2\x81\xA0\xE2\x81\xA4",
       "a\\u200Bb\\u200C\\u200Dc\\u2060\\u2064"},
      {"byte order mark inside", "ad\xEF\xBB\xBFmin", "ad\\uFEFFmin"},
      {"soft hyphen and C1 control",
       "St\xC2\xAD"
       "eve\xC2\x9B"
       "2J",
       "St\\u00ADeve\\u009B2J"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a\\u2028b"},
      {"a tag character", "x\xF3\xA0\x81\x81", "x\\U000E0041"},
  };
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.what);
    const std::string line = Chat("Steve", h.bytes + " " + kNiHaoUtf8 + kXiaoMingUtf8);
    for (const CodePage* cp : {&Utf8(), &Gbk()}) {
      const std::string nihao = cp == &Gbk() ? kNiHaoGbk + kXiaoMingGbk : kNiHaoUtf8 + kXiaoMingUtf8;
      const std::string expected = Chat("Steve", h.escaped + " " + nihao);
      for (ConsoleEncodingMode mode : {ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kUtf8}) {
        ConsoleEncoding encoding(*cp);
        encoding.SetModes(mode, ConsoleEncodingMode::kAuto);
        ConsoleDecoder whole(encoding);
        EXPECT_EQ(whole.Feed(line), expected);
        // Cut in the middle of the character, and let out unfinished.
        ConsoleDecoder pieces(encoding);
        std::string shown;
        for (char c : line) {
          shown += pieces.Feed(std::string(1, c));
          shown += pieces.Flush();
        }
        EXPECT_EQ(shown + pieces.Finish(), expected);
      }
    }
  }
  // A line that is not valid UTF-8 on a UTF-8 system is shown as it came,
  // yet with the valid characters among its bytes escaped too.
  ConsoleEncoding encoding(Utf8());
  ConsoleDecoder decoder(encoding);
  EXPECT_EQ(decoder.Feed("bad \xFF evil\xE2\x80\xAE!\n"), "bad \xFF evil\\u202E!\n");
  // Visible characters next to them stay: the emoji, the Chinese, an arrow.
  EXPECT_EQ(decoder.Feed("\xE2\x86\x92" + kEmojiUtf8 + kXiaoMingUtf8 + "\n"),
            "\xE2\x86\x92" + kEmojiUtf8 + kXiaoMingUtf8 + "\n");
}

}  // namespace
}  // namespace vestrant
