/*
 * Checks how typed and stored text becomes minutes, times of day, warning lists and task numbers,
 * and how these are turned back into text. Each table pairs a text with the value or the error
 * expected, and where a `utf8` flag is given it selects the code page the bytes are read in, so
 * both encodings are tested on one system. Reading is strict for what a user types, where stray
 * text is an error, and lenient for minutes already in the file, where a number always comes out.
 */
#include "tasks/task_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vestrant::tasks {
namespace {

constexpr auto kNone = NumberError::kNone;
constexpr auto kEmpty = NumberError::kEmpty;
constexpr auto kNaN = NumberError::kNotANumber;
constexpr auto kRange = NumberError::kOutOfRange;

// One text with its expected result for each kind. -1 can stand for "no value" because the
// accepted ranges start at 0 or 1.
struct Case {
  std::string text;
  long long periodic;  // the value, or -1
  NumberError periodic_error;
  long long one_time;
  NumberError one_time_error;
};

void ExpectMinutes(const Case& c) {
  const ReadNumber p = ParseTaskMinutes(c.text, true);
  const ReadNumber o = ParseTaskMinutes(c.text, false);
  EXPECT_EQ(p.value.value_or(-1), c.periodic) << "periodic '" << c.text << "'";
  EXPECT_EQ(p.error, c.periodic_error) << "periodic '" << c.text << "'";
  EXPECT_EQ(o.value.value_or(-1), c.one_time) << "one-time '" << c.text << "'";
  EXPECT_EQ(o.error, c.one_time_error) << "one-time '" << c.text << "'";
}

// Literals are in the system's code page, so these hold for UTF-8 on Linux
// and GBK on Windows alike.
TEST(TaskMinutesTest, DigitsHalfOrFullWidthWithinTheKindsRange) {
  // Blanks, tabs and full-width blanks are dropped at the ends but not in the middle, so "3 0" is
  // not read as 30, and a trailing line break is not dropped at all. Only "0", in either width,
  // differs between the kinds.
  const Case cases[] = {
      {"30", 30, kNone, 30, kNone},
      {" 30 ", 30, kNone, 30, kNone},
      {"\t5", 5, kNone, 5, kNone},
      {"0030", 30, kNone, 30, kNone},
      {"３０", 30, kNone, 30, kNone},
      {"　３０　", 30, kNone, 30, kNone},
      {"3０", 30, kNone, 30, kNone},
      {"1", 1, kNone, 1, kNone},
      {"525600", 525600, kNone, 525600, kNone},
      {"0", -1, kRange, 0, kNone},
      {"０", -1, kRange, 0, kNone},
      {"525601", -1, kRange, -1, kRange},
      {"99999999999999999999999999", -1, kRange, -1, kRange},
      {"", -1, kEmpty, -1, kEmpty},
      {"   ", -1, kEmpty, -1, kEmpty},
      {"　", -1, kEmpty, -1, kEmpty},
      {"3 0", -1, kNaN, -1, kNaN},
      {"-5", -1, kNaN, -1, kNaN},
      {"+5", -1, kNaN, -1, kNaN},
      {"5分钟", -1, kNaN, -1, kNaN},
      {"abc", -1, kNaN, -1, kNaN},
      {"1e3", -1, kNaN, -1, kNaN},
      {"30\r\n", -1, kNaN, -1, kNaN},
      {"三十", -1, kNaN, -1, kNaN},
  };
  for (const Case& c : cases) ExpectMinutes(c);
}

TEST(TaskMinutesTest, FullWidthDigitsAreReadInEachCodePage) {
  // "３０" and a full-width blank, in UTF-8 and in GBK.
  EXPECT_EQ(ReadDecimal("\xEF\xBC\x93\xEF\xBC\x90", 0, 100, true).value, 30);
  // The literal is split because a hex escape takes every hex digit that follows: "\x807" would be
  // one escape and not a byte and a 7.
  EXPECT_EQ(ReadDecimal("\xE3\x80\x80"
                        "7",
                        0, 100, true)
                .value,
            7);
  // In GBK the second byte carries the digit, counted from B0: B3 is 3 and B0 is 0, which makes
  // 30.
  EXPECT_EQ(ReadDecimal("\xA3\xB3\xA3\xB0", 0, 100, false).value, 30);
  EXPECT_EQ(ReadDecimal("\xA1\xA1"
                        "7",
                        0, 100, false)
                .value,
            7);
  // Each one's bytes are no digits in the other.
  EXPECT_EQ(ReadDecimal("\xEF\xBC\x93\xEF\xBC\x90", 0, 100, false).error, kNaN);
  EXPECT_EQ(ReadDecimal("\xA3\xB3\xA3\xB0", 0, 100, true).error, kNaN);
  EXPECT_EQ(ReadDecimal("\xEF\xBC\x9A", 0, 100, true).error, kNaN) << "the full-width colon after nine";
  // The same upper bound in GBK: BA comes right after B9, the nine, and must not be read as a
  // digit of value ten.
  EXPECT_EQ(ReadDecimal("\xA3\xBA", 0, 100, false).error, kNaN);
}

// What the scheduler reads from "Time" and "Time2": the editor's digits in
// both code pages, the rest as before (no number is 0, so due).
TEST(TaskMinutesTest, StoredMinutesAreReadWithTheEditorsDigits) {
  struct StoredCase {
    std::string text;
    bool utf8;
    long long value;
  };
  // Reading stops at the first character that is no digit, so " 12 min" gives 12 where the editor
  // would refuse it. The editor's limit of 525600 does not apply: 999999999, which tasks at a time
  // of day keep in "Time", must come back whole. Longer numbers stop at a fixed cap, since a
  // wrapped value could turn small or negative and make the task due.
  const StoredCase cases[] = {
      {"\xEF\xBC\x93\xEF\xBC\x90", true, 30},  // "３０" typed into an older manager
      {"\xA3\xB3\xA3\xB0", false, 30},
      {"\xE3\x80\x80\xEF\xBC\x93\xEF\xBC\x90\xE3\x80\x80", true, 30},  // full-width blanks around
      {"\xA1\xA1\xA3\xB3\xA3\xB0", false, 30},
      {"3\xEF\xBC\x90", true, 30},  // mixed widths
      {" 12 min", true, 12},        // text after the digits, as an old file may hold
      {"12abc", false, 12},
      {"", true, 0},
      {"abc", true, 0},
      {"-4", true, 0},
      {"\xA3\xB3\xA3\xB0", true, 0},  // GBK bytes read as UTF-8 are no digits
      {"999999999", true, 999999999},
      {"99999999999999999999999", true, 1000000000000000LL},  // stays large, never wraps
  };
  for (const StoredCase& c : cases) {
    EXPECT_EQ(ReadStoredMinutes(c.text, c.utf8), c.value) << "'" << c.text << "' utf8=" << c.utf8;
  }
}

TEST(ClockTimeTest, TimesOfDayHalfOrFullWidth) {
  struct TimeCase {
    std::string text;
    bool utf8;
    int minute;  // -1: refused
  };
  // The result counts minutes from midnight: 4:05 is 4 * 60 + 5 = 245, and 23:59 is 1439, the
  // largest. The hour may have one digit but the minute needs two, so "4:5" is refused.
  const TimeCase cases[] = {
      {"04:00", true, 240},
      {"4:05", true, 245},
      {" 23:59 ", true, 1439},
      {"00:00", false, 0},
      {"\xEF\xBC\x90\xEF\xBC\x94\xEF\xBC\x9A\xEF\xBC\x93\xEF\xBC\x90", true, 270},  // "０４：３０"
      {"\xA3\xB0\xA3\xB4\xA3\xBA\xA3\xB3\xA3\xB0", false, 270},
      {"24:00", true, -1},
      {"12:60", true, -1},
      {"4:5", true, -1},
      {"123:00", true, -1},
      {"0400", true, -1},
      {"", true, -1},
      {"04:00pm", true, -1},
      {"\xEF\xBC\x90\xEF\xBC\x94\xEF\xBC\x9A\xEF\xBC\x93\xEF\xBC\x90", false, -1},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(ParseClockTime(c.text, c.utf8).value_or(-1), c.minute) << "'" << c.text << "'";
  }
  // The hour is padded on the way back, so "4:05" and "04:05" end up as the same text.
  EXPECT_EQ(ClockTimeText(245), "04:05");
  EXPECT_EQ(ClockTimeText(1439), "23:59");
}

TEST(ClockTimeTest, WarningMinutesGreatestFirstEachOnce) {
  struct WarnCase {
    std::string text;
    bool utf8;
    std::optional<std::vector<int>> minutes;
  };
  // An empty list and nullopt differ: blank text is valid and means no warnings, while nullopt
  // refuses the whole entry for one bad part. Commas, blanks and their full-width forms part the
  // numbers, a semicolon does not. Each number must lie from 1 to 1440, and "5,5,1," shows that
  // repeats and a trailing comma do no harm.
  const WarnCase cases[] = {
      {"10,5,1", true, std::vector<int>{10, 5, 1}},
      {"1, 10 ,5", true, std::vector<int>{10, 5, 1}},
      {"5,5,1,", true, std::vector<int>{5, 1}},
      {"", true, std::vector<int>{}},
      {"   ", true, std::vector<int>{}},
      {"1440 60", true, std::vector<int>{1440, 60}},
      {"\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x8C\xEF\xBC\x95\xE3\x80\x81"
       "1",
       true, std::vector<int>{10, 5, 1}},  // "１０，５、1"
      {"\xA3\xB1\xA3\xB0\xA3\xAC\xA3\xB5\xA1\xA2"
       "1",
       false, std::vector<int>{10, 5, 1}},
      {"0", true, std::nullopt},
      {"1441", true, std::nullopt},
      {"10;5", true, std::nullopt},
      {"-5", true, std::nullopt},
      {"ten", true, std::nullopt},
  };
  for (const WarnCase& c : cases) {
    EXPECT_EQ(ParseWarningMinutes(c.text, c.utf8), c.minutes) << "'" << c.text << "'";
  }
  EXPECT_EQ(WarningMinutesText({10, 5, 1}), "10,5,1");
}

TEST(TaskMinutesTest, MessagesNameTheFieldAndTheRange) {
  // No error gives an empty text, without the range sentence that the other messages end with.
  EXPECT_EQ(MinutesErrorText(kNone, true), "");
  EXPECT_EQ(MinutesErrorText(kNaN, true),
            "任务时间只能填写数字。周期性任务的时间必须是 1 到 525600 之间的整数（分钟）。");
  EXPECT_EQ(MinutesErrorText(kEmpty, false),
            "任务时间没有填写。一次性任务的时间必须是 0 到 525600 之间的整数（分钟）。");
  EXPECT_EQ(MinutesErrorText(kRange, true),
            "任务时间超出了范围。周期性任务的时间必须是 1 到 525600 之间的整数（分钟）。");
  EXPECT_EQ(TaskNumberErrorText(kRange), "任务序号超出了范围。任务序号必须是 1 到 999999999 之间的整数。");
}

TEST(TaskNumberTest, NumbersAreReadWithTheirRangeChecked) {
  EXPECT_EQ(ReadTaskNumber("7").value, 7);
  EXPECT_EQ(ReadTaskNumber(" １２ ").value, 12);
  EXPECT_EQ(ReadTaskNumber("999999999").value, 999999999);
  EXPECT_EQ(ReadTaskNumber("1000000000").error, kRange);
  // One more than the largest signed 64-bit value, so it must be caught while reading and not
  // after it has wrapped.
  EXPECT_EQ(ReadTaskNumber("9223372036854775808").error, kRange);
  EXPECT_EQ(ReadTaskNumber("0").error, kRange);
  EXPECT_EQ(ReadTaskNumber("").error, kEmpty);
  EXPECT_EQ(ReadTaskNumber("5a").error, kNaN);
  EXPECT_EQ(ReadTaskNumber("-3").error, kNaN);
}

TEST(TaskNumberTest, ANewTaskTakesTheNumberAboveTheLargestValidOne) {
  using Texts = std::vector<std::string>;
  // Texts that are no valid number are skipped, and order does not matter. With 999999999 taken
  // there is nothing above it, so the search starts from 1: with 1, 2 and 4 in use it gives 3.
  const std::pair<Texts, long long> cases[] = {
      {{}, 1},
      {{"0"}, 1},  // "Pro" of a fresh file
      {{"1", "2", "5"}, 6},
      {{"5", "2"}, 6},
      {{"5", "99999999999999999999"}, 6},  // a huge number does not lock out new tasks
      {{"5", "1000000000"}, 6},
      {{"abc", "3", ""}, 4},
      {{"３"}, 4},
      {{"-7", " 8 "}, 9},
      {{"999999998"}, 999999999},
      {{"999999999"}, 1},  // the top is taken: the smallest free one
      {{"1", "2", "4", "999999999"}, 3},
  };
  for (const auto& [texts, next] : cases) {
    std::string shown;
    // The brackets keep empty texts and blanks visible in a failure message.
    for (const std::string& t : texts) shown += "[" + t + "]";
    EXPECT_EQ(NextTaskNumber(texts), next) << shown;
  }
}

}  // namespace
}  // namespace vestrant::tasks
