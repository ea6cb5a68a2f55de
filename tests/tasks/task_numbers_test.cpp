#include "tasks/task_numbers.h"

#include <gtest/gtest.h>

namespace vestrant::tasks {
namespace {

constexpr auto kNone = NumberError::kNone;
constexpr auto kEmpty = NumberError::kEmpty;
constexpr auto kNaN = NumberError::kNotANumber;
constexpr auto kRange = NumberError::kOutOfRange;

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
  EXPECT_EQ(ReadDecimal("\xE3\x80\x80"
                        "7",
                        0, 100, true)
                .value,
            7);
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
  EXPECT_EQ(ReadDecimal("\xA3\xBA", 0, 100, false).error, kNaN);
}

TEST(TaskMinutesTest, MessagesNameTheFieldAndTheRange) {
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
  EXPECT_EQ(ReadTaskNumber("9223372036854775808").error, kRange);
  EXPECT_EQ(ReadTaskNumber("0").error, kRange);
  EXPECT_EQ(ReadTaskNumber("").error, kEmpty);
  EXPECT_EQ(ReadTaskNumber("5a").error, kNaN);
  EXPECT_EQ(ReadTaskNumber("-3").error, kNaN);
}

TEST(TaskNumberTest, ANewTaskTakesTheNumberAboveTheLargestValidOne) {
  using Texts = std::vector<std::string>;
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
    for (const std::string& t : texts) shown += "[" + t + "]";
    EXPECT_EQ(NextTaskNumber(texts), next) << shown;
  }
}

}  // namespace
}  // namespace vestrant::tasks
