/*
 * Recognises four log prefix formats with small matchers that share a cursor `at` into the line.
 * Each prefix function returns the offset where the message starts, or nothing. LogMessage trims
 * the line and tries the formats in turn, and ServerMessage then drops what IsChatMessage
 * recognises. The results are views into the caller's line and live no longer than its buffer.
 */
#include "base/log_line.h"

#include <array>

namespace vestrant {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits at `at`, moved past them.
bool Digits(std::string_view s, std::size_t& at, std::size_t count) {
  // On failure `at` stays where the mismatch was, so a caller has to give up or start afresh.
  for (std::size_t i = 0; i < count; ++i, ++at) {
    if (at >= s.size() || !IsDigit(s[at])) return false;
  }
  return true;
}

bool Eat(std::string_view s, std::size_t& at, std::string_view word) {
  // A mismatch leaves `at` unmoved, which lets callers try alternatives one after another. `at`
  // may equal the size but must not pass it, as substr would throw.
  if (s.substr(at, word.size()) != word) return false;
  at += word.size();
  return true;
}

// "HH:MM:SS".
bool Time(std::string_view s, std::size_t& at) {
  // Checks the shape, not the range: "99:99:99" passes.
  return Digits(s, at, 2) && Eat(s, at, ":") && Digits(s, at, 2) && Eat(s, at, ":") && Digits(s, at, 2);
}

// A level name: "INFO", "WARN", "ERROR" …
bool Level(std::string_view s, std::size_t& at) {
  const std::size_t start = at;
  while (at < s.size() && s[at] >= 'A' && s[at] <= 'Z') ++at;
  return at > start;
}

// "[12:34:56] [Server thread/INFO]: ", with at most one logger bracket
// after the thread's.
std::optional<std::size_t> VanillaPrefix(std::string_view s) {
  std::size_t at = 0;
  if (!Eat(s, at, "[") || !Time(s, at) || !Eat(s, at, "] [")) return std::nullopt;
  // The first bracket must hold a "/", the second need not. In "[12:34:56] [Server thread/INFO]:
  // Done" the bracket's text starts at 12, its "]" is at 30, and the message starts at 33. A third
  // bracket ends the match without a result.
  for (int bracket = 0; bracket < 2; ++bracket) {
    const std::size_t close = s.find(']', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view inside = s.substr(at, close - at);
    if (inside.find('[') != std::string_view::npos) return std::nullopt;
    if (bracket == 0 && inside.find('/') == std::string_view::npos) return std::nullopt;
    at = close + 1;
    if (Eat(s, at, ": ")) return at;
    if (!Eat(s, at, " [")) return std::nullopt;
  }
  return std::nullopt;
}

// "[12:34:56 INFO]: ".
std::optional<std::size_t> BukkitPrefix(std::string_view s) {
  std::size_t at = 0;
  if (Eat(s, at, "[") && Time(s, at) && Eat(s, at, " ") && Level(s, at) && Eat(s, at, "]: ")) return at;
  return std::nullopt;
}

// "2026-12-31 12:34:56 [INFO] ".
std::optional<std::size_t> DatedPrefix(std::string_view s) {
  std::size_t at = 0;
  if (Digits(s, at, 4) && Eat(s, at, "-") && Digits(s, at, 2) && Eat(s, at, "-") && Digits(s, at, 2) &&
      Eat(s, at, " ") && Time(s, at) && Eat(s, at, " [") && Level(s, at) && Eat(s, at, "] ")) {
    return at;
  }
  return std::nullopt;
}

// "December 31st 2026, 16:25:16 [INFO]: ".
std::optional<std::size_t> SpelledDatePrefix(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                               "May",       "June",     "July",     "August",
                                                               "September", "October",  "November", "December"};
  std::size_t at = 0;
  bool month = false;
  for (std::string_view m : kMonths) {
    // No month name begins another, so the order of the table does not matter.
    if (Eat(s, at, m)) {
      month = true;
      break;
    }
  }
  if (!month || !Eat(s, at, " ") || !Digits(s, at, 1)) return std::nullopt;
  // The day may have one or two digits; this takes the second if there is one.
  if (at < s.size() && IsDigit(s[at])) ++at;
  bool suffix = false;
  // Once one suffix matches, the short circuit stops further ones from being eaten. The suffix is
  // not checked against the day.
  for (std::string_view th : {"st", "nd", "rd", "th"}) suffix = suffix || Eat(s, at, th);
  if (suffix && Eat(s, at, " ") && Digits(s, at, 4) && Eat(s, at, ", ") && Time(s, at) && Eat(s, at, " [") &&
      Level(s, at) && Eat(s, at, "]: ")) {
    return at;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> LogMessage(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Prompts a line reader printed before the line ("> " of some servers).
  if (!line.empty() && line.front() == '>') {
    while (!line.empty() && line.front() == '>') line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  for (auto prefix : {VanillaPrefix, BukkitPrefix, DatedPrefix, SpelledDatePrefix}) {
    // A prefix with nothing behind it gives an empty message, which is not the same as none.
    if (std::optional<std::size_t> end = prefix(line)) return line.substr(*end);
  }
  return std::nullopt;
}

bool IsChatMessage(std::string_view message) {
  // 13 is the length of the tag with its blank; change the two together.
  if (message.starts_with("[Not Secure] ")) message.remove_prefix(13);
  if (message.starts_with('<') || message.starts_with("* ")) return true;
  // "[Steve: Saved the game]": an operator's command, told to the others.
  if (message.starts_with('[') && message.ends_with(']') && message.find(": ") != std::string_view::npos) return true;
  // "[Server] hi", "[Rcon] hi", "[@] hi", "[Steve] hi": a sender in brackets.
  if (message.starts_with('[')) {
    const std::size_t close = message.find("] ");
    // For "[Server] hi" `close` is 7 and the name "Server" has no blank, so it is chat; "[Server
    // thread] hi" is not.
    return close != std::string_view::npos && message.substr(1, close - 1).find(' ') == std::string_view::npos;
  }
  return false;
}

std::optional<std::string_view> ServerMessage(std::string_view line) {
  std::optional<std::string_view> message = LogMessage(line);
  if (!message || IsChatMessage(*message)) return std::nullopt;
  return message;
}

}  // namespace vestrant
