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

// The minutes of a task: 1 to 525600 for a periodic one, 0 to 525600 for a
// one-time one. In the system's code page.
ReadNumber ParseTaskMinutes(std::string_view text, bool periodic);
// Why the minutes were refused, for the editor's message box; the text names
// the field. Empty for kNone.
std::string MinutesErrorText(NumberError error, bool periodic);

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
