// Conversions between UTF-8 and a narrow code page. GBK is opened by name, so
// these run alike on Linux (iconv) and under Wine (code page 936); bytes are
// written out, since narrow literals differ between the two builds.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace vestrant::platform {
namespace {

const std::string kNiHaoUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kNiHaoGbk = "\xC4\xE3\xBA\xC3";
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";  // not in GBK

std::unique_ptr<CodePage> Gbk() {
  auto gbk = CodePage::Named("GBK");
  EXPECT_NE(gbk, nullptr) << "no GBK converter on this system";
  return gbk;
}

TEST(CodePageTest, Utf8IntoGbkAndBack) {
  auto gbk = Gbk();
  ASSERT_TRUE(gbk);
  EXPECT_FALSE(gbk->IsUtf8());
  struct Case {
    std::string utf8;
    std::string gbk;
  };
  for (const Case& c : {Case{"", ""}, Case{"plain ASCII 123", "plain ASCII 123"},
                        Case{"say " + kNiHaoUtf8, "say " + kNiHaoGbk}, Case{"<" + kEmojiUtf8 + ">", "<?>"}}) {
    EXPECT_EQ(gbk->FromUtf8(c.utf8), c.gbk) << c.utf8;
  }
  EXPECT_EQ(gbk->ToUtf8("kick " + kNiHaoGbk), "kick " + kNiHaoUtf8);
}

TEST(CodePageTest, IllFormedUtf8BecomesQuestionMarks) {
  auto gbk = Gbk();
  ASSERT_TRUE(gbk);
  auto utf8 = CodePage::Named("UTF-8");
  ASSERT_TRUE(utf8);
  EXPECT_TRUE(utf8->IsUtf8());
  // A lone continuation byte, an overlong "/", a surrogate, a cut character.
  const std::string bad = std::string("a\x80") + "b\xC0\xAF" + "c\xED\xA0\x80" + "d\xE4\xBD";
  EXPECT_EQ(SanitizeUtf8(bad), "a?b??c???d??");
  EXPECT_EQ(utf8->FromUtf8(bad), "a?b??c???d??");
  EXPECT_EQ(gbk->FromUtf8(bad), "a?b??c???d??");
  EXPECT_EQ(gbk->FromUtf8(kNiHaoUtf8 + "\xFF"), kNiHaoGbk + "?");
}

TEST(CodePageTest, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("[12:00:00 INFO]: <" + kNiHaoUtf8 + "> " + kEmojiUtf8));
  EXPECT_FALSE(IsValidUtf8(kNiHaoGbk));
  EXPECT_FALSE(IsValidUtf8(kNiHaoUtf8.substr(0, 5)));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_EQ(ValidUtf8Prefix("abcdefghij\xE4\xBD\xA0\xC4\xE3"), 13u);
}

TEST(CodePageTest, WholePrefixKeepsACutCharacterBack) {
  auto gbk = Gbk();
  ASSERT_TRUE(gbk);
  EXPECT_EQ(gbk->WholePrefix("ab" + kNiHaoGbk), 6u);
  EXPECT_EQ(gbk->WholePrefix("ab" + kNiHaoGbk.substr(0, 3)), 4u);
  // 0xC4 0xE3 0xBA: the second character's lead byte waits.
  EXPECT_EQ(gbk->WholePrefix(kNiHaoGbk.substr(0, 3)), 2u);
  auto utf8 = CodePage::Named("UTF-8");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(utf8->WholePrefix("ab" + kNiHaoUtf8.substr(0, 4)), 5u);
}

TEST(CodePageTest, SystemCodePageMatchesTheBuild) {
  // Linux: the locale's code set, UTF-8 here (the C locale counts as UTF-8).
  // Windows: the ANSI code page, 936 for the tests as on the users' machines.
  const CodePage& system = CodePage::System();
  EXPECT_EQ(system.IsUtf8(), NarrowIsUtf8());
#ifdef _WIN32
  EXPECT_FALSE(system.IsUtf8());
  EXPECT_EQ(Utf8ToNarrow(kNiHaoUtf8), kNiHaoGbk);
  EXPECT_EQ(NarrowToUtf8(kNiHaoGbk), kNiHaoUtf8);
  EXPECT_EQ(std::string("你好"), kNiHaoGbk) << "narrow literals are GBK";
#else
  EXPECT_TRUE(system.IsUtf8());
  EXPECT_EQ(Utf8ToNarrow(kNiHaoUtf8), kNiHaoUtf8);
  EXPECT_EQ(std::string("你好"), kNiHaoUtf8);
#endif
}

TEST(CodePageTest, UnknownNameGivesNone) { EXPECT_EQ(CodePage::Named("no-such-code-page"), nullptr); }

}  // namespace
}  // namespace vestrant::platform
