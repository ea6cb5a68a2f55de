/*
 * Reads the numbers, times of day and warning lists that a user types or the task file holds, and
 * turns them back into plain ASCII text. Input is taken one character at a time as UTF-8 or GBK,
 * so full-width digits, blanks and punctuation count like the ASCII ones. The strict readers
 * refuse a whole text at the first character that does not fit, while ReadStoredMinutes keeps the
 * digits read so far. Task numbers and minutes share ReadDecimal and differ only in their limits.
 */
#include "tasks/task_numbers.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "platform/codepage.h"

namespace vestrant::tasks {

namespace {

constexpr std::uint32_t kWideZeroUtf8 = 0xFF10;  // "０" .. "９"
constexpr std::uint32_t kWideZeroGbk = 0xA3B0;
constexpr std::uint32_t kWideBlankUtf8 = 0x3000;
constexpr std::uint32_t kWideBlankGbk = 0xA1A1;

// The digit a character is, or -1.
int DigitOf(const LeadingCharacter& ch, bool utf8) {
  if (ch.size == 1) return ch.code >= '0' && ch.code <= '9' ? static_cast<int>(ch.code - '0') : -1;
  // The ten full-width digits are consecutive in both encodings, so a subtraction gives the value:
  // in GBK 0xA3B7 - 0xA3B0 = 7.
  const std::uint32_t zero = utf8 ? kWideZeroUtf8 : kWideZeroGbk;
  return ch.code >= zero && ch.code <= zero + 9 ? static_cast<int>(ch.code - zero) : -1;
}

bool IsBlank(const LeadingCharacter& ch, bool utf8) {
  if (ch.size == 1) return ch.code == ' ' || ch.code == '\t';
  return ch.code == (utf8 ? kWideBlankUtf8 : kWideBlankGbk);
}

bool IsColon(const LeadingCharacter& ch, bool utf8) {
  if (ch.size == 1) return ch.code == ':';
  return ch.code == (utf8 ? 0xFF1Au : 0xA3BAu);  // "："
}

bool IsListSeparator(const LeadingCharacter& ch, bool utf8) {
  if (ch.size == 1) return ch.code == ',';
  return utf8 ? ch.code == 0xFF0C || ch.code == 0x3001 : ch.code == 0xA3AC || ch.code == 0xA1A2;  // "，" "、"
}

// The text split into characters; none when a byte starts no character.
std::optional<std::vector<LeadingCharacter>> Characters(std::string_view text, bool utf8) {
  std::vector<LeadingCharacter> out;
  while (!text.empty()) {
    const LeadingCharacter ch = FirstCharacter(text, utf8);
    // Size 0 would remove nothing from the text, so going on would loop forever.
    if (ch.size == 0) return std::nullopt;
    out.push_back(ch);
    text.remove_prefix(ch.size);
  }
  return out;
}

}  // namespace

ReadNumber ReadDecimal(std::string_view text, long long least, long long greatest, bool utf8) {
  bool seen_digit = false;
  bool digits_ended = false;  // a blank after the digits: only blanks may follow
  bool too_large = false;
  long long value = 0;
  while (!text.empty()) {
    const LeadingCharacter ch = FirstCharacter(text, utf8);
    if (ch.size == 0) return {std::nullopt, NumberError::kNotANumber};
    text.remove_prefix(ch.size);
    if (IsBlank(ch, utf8)) {
      // Leading blanks leave this false, so " 7" reads as 7; in "1 2" the blank sets it and the 2
      // is then refused.
      digits_ended = seen_digit;
      continue;
    }
    const int digit = DigitOf(ch, utf8);
    if (digit < 0 || digits_ended) return {std::nullopt, NumberError::kNotANumber};
    seen_digit = true;
    // Past the greatest it stays out of range, whatever follows.
    if (!too_large) {
      // Digits stop being added once the value passes the greatest, which keeps a long run from
      // overflowing. The loop still goes on, so a letter after too many digits is reported as not
      // a number rather than as out of range.
      value = value * 10 + digit;
      too_large = value > greatest;
    }
  }
  // Reached for an empty text and for one of blanks only.
  if (!seen_digit) return {std::nullopt, NumberError::kEmpty};
  if (too_large || value < least) return {std::nullopt, NumberError::kOutOfRange};
  return {value, NumberError::kNone};
}

// Never fails: leading blanks are skipped and reading ends at the first character that is no
// digit, so "15x" gives 15 and "x" gives 0.
long long ReadStoredMinutes(std::string_view text, bool utf8) {
  constexpr long long kLarge = 1000000000000000LL;
  long long value = 0;
  bool seen_digit = false;
  while (!text.empty()) {
    const LeadingCharacter ch = FirstCharacter(text, utf8);
    if (ch.size == 0) break;
    text.remove_prefix(ch.size);
    if (!seen_digit && IsBlank(ch, utf8)) continue;
    const int digit = DigitOf(ch, utf8);
    if (digit < 0) break;
    seen_digit = true;
    // The cap leaves room for the next multiplication by ten, so a digit run of any length stays
    // at kLarge instead of overflowing.
    value = std::min(kLarge, value * 10 + digit);
  }
  return value;
}

// Takes one or two hour digits, a colon and exactly two minute digits, with blanks only at the
// ends. "7:05" gives 7 * 60 + 5 = 425; "7:5" and "24:00" give none.
std::optional<int> ParseClockTime(std::string_view text, bool utf8) {
  const auto chars = Characters(text, utf8);
  if (!chars) return std::nullopt;
  std::size_t i = 0;
  const std::size_t n = chars->size();
  auto skip_blanks = [&] {
    while (i < n && IsBlank((*chars)[i], utf8)) ++i;
  };
  // Moves i past a run of digits and returns its length, because the value alone cannot tell "05"
  // from "5".
  auto digits = [&](int& value) {
    int count = 0;
    value = 0;
    for (; i < n && DigitOf((*chars)[i], utf8) >= 0; ++i, ++count) value = value * 10 + DigitOf((*chars)[i], utf8);
    return count;
  };
  skip_blanks();
  int hour = 0;
  const int hour_digits = digits(hour);
  if (hour_digits < 1 || hour_digits > 2 || i >= n || !IsColon((*chars)[i], utf8)) return std::nullopt;
  ++i;
  int minute = 0;
  if (digits(minute) != 2) return std::nullopt;
  skip_blanks();
  if (i != n || hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

// Expects 0 to 1439, which keeps each part within two digits: 425 becomes "07:05", a form
// ParseClockTime reads back to 425.
std::string ClockTimeText(int minute_of_day) {
  const int h = minute_of_day / 60;
  const int m = minute_of_day % 60;
  std::string text;
  text += static_cast<char>('0' + h / 10);
  text += static_cast<char>('0' + h % 10);
  text += ':';
  text += static_cast<char>('0' + m / 10);
  text += static_cast<char>('0' + m % 10);
  return text;
}

// A text without numbers gives an empty list, not none, so leaving the warnings out is valid. "5,
// 10,5" gives 10, 5.
std::optional<std::vector<int>> ParseWarningMinutes(std::string_view text, bool utf8) {
  const auto chars = Characters(text, utf8);
  if (!chars) return std::nullopt;
  std::vector<int> minutes;
  long long value = 0;
  bool in_number = false;
  // Called at each blank or separator and once more after the loop for a number that ends the
  // text. Between numbers it does nothing, so ", " counts as one break.
  auto end_number = [&] {
    if (!in_number) return true;
    in_number = false;
    if (value < 1 || value > kMaxWarningMinutes) return false;
    minutes.push_back(static_cast<int>(value));
    return true;
  };
  for (const LeadingCharacter& ch : *chars) {
    if (const int digit = DigitOf(ch, utf8); digit >= 0) {
      if (!in_number) value = 0;
      in_number = true;
      // Held at one above the maximum, a long number cannot overflow and still fails the range
      // check in end_number.
      value = std::min<long long>(value * 10 + digit, kMaxWarningMinutes + 1);
    } else if (IsBlank(ch, utf8) || IsListSeparator(ch, utf8)) {
      if (!end_number()) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!end_number()) return std::nullopt;
  std::sort(minutes.begin(), minutes.end(), std::greater<int>());
  // Only neighbouring duplicates are removed, so this depends on the sort before it.
  minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
  return minutes;
}

std::string WarningMinutesText(const std::vector<int>& minutes) {
  std::string text;
  for (int m : minutes) {
    if (!text.empty()) text += ',';
    text += std::to_string(m);
  }
  return text;
}

ReadNumber ParseTaskMinutes(std::string_view text, bool periodic) {
  return ReadDecimal(text, periodic ? 1 : 0, kMaxTaskMinutes, platform::NarrowIsUtf8());
}

std::string MinutesErrorText(NumberError error, bool periodic) {
  // The limits are spelled out in the text here and in TaskNumberErrorText; a change to the bounds
  // of the readers must be made in these texts too.
  const std::string range = periodic ? "周期性任务的时间必须是 1 到 525600 之间的整数（分钟）。"
                                     : "一次性任务的时间必须是 0 到 525600 之间的整数（分钟）。";
  switch (error) {
    case NumberError::kNone:
      return {};
    case NumberError::kEmpty:
      return "任务时间没有填写。" + range;
    case NumberError::kNotANumber:
      return "任务时间只能填写数字。" + range;
    case NumberError::kOutOfRange:
      return "任务时间超出了范围。" + range;
  }
  return {};
}

ReadNumber ReadTaskNumber(std::string_view text) {
  return ReadDecimal(text, 1, kMaxTaskNumber, platform::NarrowIsUtf8());
}

std::string TaskNumberErrorText(NumberError error) {
  const std::string range = "任务序号必须是 1 到 999999999 之间的整数。";
  switch (error) {
    case NumberError::kNone:
      return {};
    case NumberError::kEmpty:
      return "任务序号没有填写。" + range;
    case NumberError::kNotANumber:
      return "任务序号只能填写数字。" + range;
    case NumberError::kOutOfRange:
      return "任务序号超出了范围。" + range;
  }
  return {};
}

// Texts that are no valid task number are ignored. 3 and 8 give 9; with 1, 2, 4 and 999999999 in
// use the result is 3.
long long NextTaskNumber(const std::vector<std::string>& number_texts) {
  std::vector<long long> used;
  for (const std::string& text : number_texts) {
    if (const ReadNumber n = ReadTaskNumber(text); n.value) used.push_back(*n.value);
  }
  if (used.empty()) return 1;
  std::sort(used.begin(), used.end());
  if (used.back() < kMaxTaskNumber) return used.back() + 1;
  // The top is taken: the first gap from the bottom.
  long long next = 1;
  // Needs the ascending order: a repeated number lies below next and is passed over, and the first
  // one above next shows that next is free.
  for (long long n : used) {
    if (n > next) break;
    if (n == next) ++next;
  }
  return next;
}

}  // namespace vestrant::tasks
