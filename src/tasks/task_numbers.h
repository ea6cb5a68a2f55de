#pragma once
// Numbers of the task editor and the task file, read with their range
// checked: the minutes of a task and the task numbers. A Chinese input
// method types full-width digits ("３０"); they read as the digits they are.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::tasks {

inline constexpr long long kMaxTaskMinutes = 525600;  // one year
inline constexpr long long kMaxTaskNumber = 999999999;

enum class NumberError {
  kNone,
  kEmpty,       // nothing but blanks
  kNotANumber,  // anything besides digits and the blanks around them
  kOutOfRange,  // below the least or above the greatest allowed
};

struct ReadNumber {
  std::optional<long long> value;
  NumberError error = NumberError::kNone;
};

// The whole number a text holds: decimal digits, half- or full-width, with
// blanks (half- or full-width) before and after; no sign. UTF-8 when `utf8`,
// else GBK. A number outside [least, greatest] is kOutOfRange however many
// digits it has.
ReadNumber ReadDecimal(std::string_view text, long long least, long long greatest, bool utf8);

// The minutes stored in a task's "Time" or "Time2", as the scheduler reads
// them: the number the leading digits make, half- or full-width as the
// editor reads them, after blanks; 0 when there is none (the task is due);
// text after the digits is passed over. Very large numbers stay large.
long long ReadStoredMinutes(std::string_view text, bool utf8);

// The minutes of a task: 1 to 525600 for a periodic one, 0 to 525600 for a
// one-time one. In the system's code page.
ReadNumber ParseTaskMinutes(std::string_view text, bool periodic);
// Why the minutes were refused, for the editor's message box; the text names
// the field. Empty for kNone.
std::string MinutesErrorText(NumberError error, bool periodic);

// The time of day of a clock task, "HH:MM" (the hour may have one digit):
// minutes since midnight, 0 to 1439. Digits and the colon half- or
// full-width, blanks around; none when the text is no such time.
std::optional<int> ParseClockTime(std::string_view text, bool utf8);
// "04:00".
std::string ClockTimeText(int minute_of_day);
inline constexpr std::string_view kClockTimeErrorText = "定时任务的时间必须是 00:00 到 23:59 之间的时刻，如 04:00。";

// The "提前提醒" minutes, "10,5,1": each 1 to 1440, separated by commas
// (half- or full-width), "、" or blanks; greatest first, each once. Empty
// text gives none; none at all (nullopt) when an item is no such number.
std::optional<std::vector<int>> ParseWarningMinutes(std::string_view text, bool utf8);
// "10,5,1".
std::string WarningMinutesText(const std::vector<int>& minutes);
inline constexpr int kMaxWarningMinutes = 1440;
inline constexpr std::string_view kWarningErrorText =
    "提前提醒只能填写 1 到 1440 之间的分钟数，用逗号分开，如 10,5,1；不需要提醒时请留空。";

// A task number: 1 to 999999999. In the system's code page.
ReadNumber ReadTaskNumber(std::string_view text);
// Why a task number was refused, naming the field. Empty for kNone.
std::string TaskNumberErrorText(NumberError error);

// The number a new task takes, given the number texts in use (the list's
// names, the stored last number): one above the largest valid one, texts
// that are no valid number passed over; 1 when there is none. When the
// largest is the greatest allowed, the smallest number not in use.
long long NextTaskNumber(const std::vector<std::string>& number_texts);

}  // namespace vestrant::tasks
