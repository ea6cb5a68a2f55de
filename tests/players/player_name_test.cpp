#include "players/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vestrant {
namespace {

struct Case {
  std::string name;
  bool valid;
};

void ExpectAll(const std::vector<Case>& cases, bool utf8) {
  for (const Case& c : cases) {
    std::string shown;
    for (unsigned char b : c.name)
      shown += (b >= 0x21 && b < 0x7F) ? std::string(1, static_cast<char>(b)) : "<" + std::to_string(b) + ">";
    EXPECT_EQ(IsValidPlayerName(c.name, utf8), c.valid) << shown << (utf8 ? " (UTF-8)" : " (GBK)");
  }
}

TEST(PlayerNameTest, Utf8NamesAreCountedInCharactersAndKeptFromSelectorsBlanksAndQuotes) {
  const std::string xiaoming = "\xE5\xB0\x8F\xE6\x98\x8E";  // 小明
  const std::string han = "\xE4\xB8\x80";                   // 一, three bytes
  std::string sixteen_han, seventeen_han;
  for (int i = 0; i < 16; ++i) sixteen_han += han;
  seventeen_han = sixteen_han + han;
  ExpectAll(
      {
          {"Steve", true},
          {"a", true},
          {"abcdefghijklmnop", true},
          {"_Notch-2.", true},
          {xiaoming, true},
          {sixteen_han, true},          // 48 bytes, 16 characters
          {"x\xF0\x9F\x98\x80", true},  // a character of four bytes
          {"", false},
          {"abcdefghijklmnopq", false},
          {seventeen_han, false},
          {"@a", false},
          {"@e[r=5]", false},
          {"a@b", false},
          {"Bob Eve", false},
          {"a\tb", false},
          {"'x", false},
          {"x\"", false},
          {"a\\b", false},
          {"\x01"
           "a",
           false},
          {"a\x7F", false},
          {"a\r\nop Eve", false},
          {"a\xC2\x85", false},  // NEL, a C1 control
          {"a\xC2\xA0"
           "b",
           false},  // no-break space
          {xiaoming + "\xE3\x80\x80"
                      "x",
           false},  // full-width blank
          {"a\xE2\x80\x8B"
           "b",
           false},  // zero-width space
          {"a\xE2\x80\xAE"
           "b",
           false},  // right-to-left override
          {"\xEF\xBB\xBF"
           "a",
           false},  // byte order mark
          {"\xFF", false},
          {"\xC0\xAF", false},      // overlong "/"
          {"\xED\xA0\x80", false},  // a surrogate
          {"\xE5\xB0", false},      // cut short
          {"\xB0\x8F", false},      // no lead byte
      },
      true);
}

TEST(PlayerNameTest, GbkNamesAreReadAsDoubleByteCharacters) {
  const std::string xiaoming = "\xD0\xA1\xC3\xF7";  // 小明
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += "\xD2\xBB";  // 一
  seventeen = sixteen + "\xD2\xBB";
  ExpectAll(
      {
          {xiaoming, true},
          {"Steve" + xiaoming, true},
          {sixteen, true},     // 32 bytes, 16 characters
          {"\x81\x40", true},  // a trail byte that is "@" in ASCII is part of its character
          {"\x81\x5C", true},  // and so is one that is "\"
          {"\x80", true},      // the euro sign of code page 936
          {seventeen, false},
          {"@a", false},
          {"a b", false},
          {"\xA1\xA1"
           "a",
           false},              // full-width blank
          {"\xD0", false},      // cut short
          {"\xD0\x20", false},  // no trail byte
          {"\xD0\x7F", false},
          {"\xFF", false},
          {"a\x01", false},
      },
      false);
}

// Literals are in the system's code page: UTF-8 on Linux, GBK on Windows.
TEST(PlayerNameTest, TheSystemCodePageIsUsedByDefault) {
  EXPECT_TRUE(IsValidPlayerName("小明"));
  EXPECT_TRUE(IsValidPlayerName("一二三四五六七八九十一二三四五六"));
  EXPECT_FALSE(IsValidPlayerName("一二三四五六七八九十一二三四五六七"));
  EXPECT_FALSE(IsValidPlayerName("小　明"));
  EXPECT_FALSE(IsValidPlayerName("@p"));
}

}  // namespace
}  // namespace vestrant
