// Terminal sequences and "§" codes taken out of the server's output, in a
// UTF-8 code page (Linux) and a GBK one (a Chinese Windows). Bytes are
// written out, since narrow literals differ between the builds.
#include "server/console_escapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/console_encoding.h"

namespace vestrant {
namespace {

using platform::CodePage;

const CodePage& Gbk() {
  static const std::unique_ptr<CodePage> gbk = CodePage::Named("GBK");
  return *gbk;
}
const CodePage& Utf8() {
  static const std::unique_ptr<CodePage> utf8 = CodePage::Named("UTF-8");
  return *utf8;
}

const std::string kSectionUtf8 = "\xC2\xA7";
const std::string kSectionGbk = "\xA1\xEC";
const std::string kNiHaoUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kNiHaoGbk = "\xC4\xE3\xBA\xC3";

struct StripCase {
  const char* what;
  std::vector<std::string> pieces;  // successive pieces of one output
  std::string shown;
  friend void PrintTo(const StripCase& c, std::ostream* os) { *os << c.what; }
};

std::string StripAll(const std::vector<std::string>& pieces, const CodePage& cp) {
  EscapeStripper stripper;
  std::string out;
  for (const std::string& piece : pieces) stripper.Strip(piece, cp, out);
  stripper.Finish(out);
  return out;
}

// The same cases, "§" and "你好" spelt in each code page: S and N stand for
// them in the table.
std::string Spell(std::string s, const std::string& section, const std::string& nihao) {
  for (std::size_t at; (at = s.find('S')) != std::string::npos;) s.replace(at, 1, section);
  for (std::size_t at; (at = s.find('N')) != std::string::npos;) s.replace(at, 1, nihao);
  return s;
}

class EscapeStripping : public ::testing::TestWithParam<StripCase> {};

TEST_P(EscapeStripping, InUtf8AndGbk) {
  const StripCase& c = GetParam();
  ASSERT_NE(CodePage::Named("GBK"), nullptr);
  for (bool gbk : {false, true}) {
    const std::string& section = gbk ? kSectionGbk : kSectionUtf8;
    const std::string& nihao = gbk ? kNiHaoGbk : kNiHaoUtf8;
    std::vector<std::string> pieces;
    for (const std::string& p : c.pieces) pieces.push_back(Spell(p, section, nihao));
    EXPECT_EQ(StripAll(pieces, gbk ? Gbk() : Utf8()), Spell(c.shown, section, nihao)) << (gbk ? "GBK" : "UTF-8");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeStripping,
    ::testing::Values(
        StripCase{"plain text passes", {"[INFO]: N <a> [b]\n"}, "[INFO]: N <a> [b]\n"},
        StripCase{"colours", {"[\x1b[32mINFO\x1b[39m]: \x1b[1;31mN\x1b[0m\n"}, "[INFO]: N\n"},
        StripCase{"prompt overwritten by a move to column one",
                  {"> \x1b[1GDecember 31st 2026, 16:25:16 [INFO]: N\n> "},
                  "December 31st 2026, 16:25:16 [INFO]: N\n> "},
        StripCase{"a prompt let out alone, then overwritten", {"> ", "\x1b[1GDecember\n"}, ">December\n"},
        StripCase{"spaces ending a piece wait for the rest of the line",
                  {"Password: ", "x  \n", "a  "},
                  "Password: x  \na  "},
        StripCase{"ESC[G and ESC[0G move too; other moves only go", {"ab\x1b[Gc\x1b[5Cd\x1b[0Ge\x1b[2K\n"}, "e\n"},
        StripCase{"a move to column one keeps the lines before", {"one\ntwo\x1b[1Gthree\n"}, "one\nthree\n"},
        StripCase{"window title by BEL and by ESC backslash", {"\x1b]0;my server\aA\x1b]2;N\x1b\\B\n"}, "AB\n"},
        StripCase{"an open title ends with its line", {"\x1b]0;title\nnext\n"}, "\nnext\n"},
        StripCase{"other ESC sequences and lone ESCs",
                  {"\x1b(Ba\x1b"
                   "7b\x1b\x01"
                   "c\x1bN\n"},
                  "ab\x01"
                  "cN\n"},
        StripCase{"a lone ESC at the end goes", {"ab\x1b"}, "ab"},
        StripCase{"formatting codes in either case", {"S6S2[S1Slserver]SR hello SaN Sx\n"}, "[server] hello N \n"},
        StripCase{"a \"§\" before no code stays", {"S price Sz N S\n"}, "S price Sz N S\n"},
        StripCase{"a CSI cut between two pieces", {"[\x1b[3", "2mINFO\x1b", "[0m]\n"}, "[INFO]\n"},
        StripCase{"a code cut between two pieces", {"aS", "cN\n"}, "aN\n"},
        StripCase{"a \"§\" that ends the output stays", {"aS"}, "aS"},
        StripCase{"a title cut between two pieces", {"\x1b]0;ti", "tle\x1b", "\\x\n"}, "x\n"},
        StripCase{"a sequence too long is none",
                  {"\x1b[" + std::string(300, '1'), "\n"},
                  "[" + std::string(300, '1') + "\n"}));

TEST(EscapeStripping, GbkCodeIsMatchedOnlyAtCharacterStarts) {
  ASSERT_NE(CodePage::Named("GBK"), nullptr);
  // B0 A1 and EC 61 are two characters: the A1 EC across them is no "§".
  const std::string text =
      "\xB0\xA1\xEC\x61"
      "a\n";
  EXPECT_EQ(StripAll({text}, Gbk()), text);
  // A real one after a double-byte character goes.
  EXPECT_EQ(StripAll({"\xB0\xA1" + kSectionGbk + "a!\n"}, Gbk()), "\xB0\xA1!\n");
}

TEST(EscapeStripping, BytesAroundASequenceDoNotJoinIntoACharacter) {
  // C2 ESC 96: taken out, the ESC would leave C2 96, an invisible control
  // character; in GBK, B0 ESC[0m A1 would join into another character.
  EXPECT_EQ(StripAll({"a\xC2\x1b\x96!\n"}, Utf8()), "a?\x96!\n");
  EXPECT_EQ(StripAll({"a\xE4\xBD\x1b[0m\xA0!\n"}, Utf8()), "a?\xA0!\n");
  EXPECT_EQ(StripAll({"a\xC2" + kSectionUtf8 + "c\x96!\n"}, Utf8()), "a?\x96!\n");
  EXPECT_EQ(StripAll({"a\xB0\x1b[0m\xA1!\n"}, Gbk()), "a?\xA1!\n");
  // A whole character before a sequence stays as it is.
  EXPECT_EQ(StripAll({kNiHaoUtf8 + "\x1b[0m!\n"}, Utf8()), kNiHaoUtf8 + "!\n");
  EXPECT_EQ(StripAll({kNiHaoGbk + "\x1b[0m!\n"}, Gbk()), kNiHaoGbk + "!\n");
}

// The decoder strips once, for the console and the log viewer alike, and
// keeps a sequence that a let-out prompt cuts.
TEST(EscapeStripping, AGbkLeadByteBeforeALineEndEndsWithIt) {
  // A broken character does not take the line end into it: the move to the
  // first column clears only its own line, however the output was cut.
  const std::string text = "one\xA1\nxx\x1b[1Gtwo\n";
  EXPECT_EQ(StripAll({text}, Gbk()), "one\xA1\ntwo\n");
  EXPECT_EQ(StripAll({"one\xA1\n", "xx\x1b[1Gtwo\n"}, Gbk()), "one\xA1\ntwo\n");
}

TEST(EscapeStripping, DecoderOutputHasNoSequences) {
  ConsoleEncoding encoding(Gbk());
  encoding.SetModes(ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kAuto);
  ConsoleDecoder decoder(encoding);
  // A UTF-8 line becomes GBK first; its "§" is then GBK's.
  encoding.NoteOutput(RunEncoding::kUtf8);  // a run known to be UTF-8
  EXPECT_EQ(decoder.Feed("[\x1b[32mINFO\x1b[39m]: " + kSectionUtf8 + "e" + kNiHaoUtf8 + "\n"),
            "[INFO]: " + kNiHaoGbk + "\n");
  EXPECT_EQ(decoder.Feed("> \x1b["), "");
  EXPECT_EQ(decoder.Flush(), ">");
  EXPECT_EQ(decoder.Feed("1G\x1b[33mWARN\x1b[39m\n"), "WARN\n");
  EXPECT_EQ(decoder.Feed("end\x1b["), "");
  EXPECT_EQ(decoder.Finish(), "end");
}

}  // namespace
}  // namespace vestrant
