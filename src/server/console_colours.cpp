/*
 * Sorts a line of server output into a kind and maps each kind to a colour. Level words are looked
 * for in the line's head first, then the message is tested for chat, and last the line may
 * continue an error or warning. No state is kept here: the caller hands back the previous line's
 * kind, so lines must be classified in output order.
 */
#include "server/console_colours.h"

#include "base/style.h"

namespace vestrant {

namespace {

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The level sits in the line's head: "[12:00:00 WARN]: ", "[12:00:00] [Server
// thread/ERROR]: ", "2014-01-01 12:00:00 [SEVERE] ", translated "警告".
std::string_view Head(std::string_view line) {
  const std::size_t end = line.find("]: ");
  // In "[12:00:00 WARN]: x" `end` is 14, so the head is the first 15 bytes and the message starts
  // at 17.
  if (end != std::string_view::npos && end < 96) return line.substr(0, end + 1);
  const std::size_t old = line.find("] ");
  // With no bracket near the start, the first 40 bytes count as head, so a level word there still
  // sets the kind.
  return line.substr(0, old != std::string_view::npos && old < 40 ? old + 1 : std::min<std::size_t>(line.size(), 40));
}

// Where a line of the server starts its message.
std::string_view Message(std::string_view line) {
  const std::size_t end = line.find("]: ");
  if (end != std::string_view::npos && end < 96) return line.substr(end + 3);
  return line;
}

bool IsTraceLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::string_view rest = line.substr(i);
  // "at " and "... " need indentation, since an ordinary message may start with them.
  return (i > 0 && rest.starts_with("at ")) || rest.starts_with("Caused by: ") ||
         (i > 0 && rest.starts_with("... ") && rest.ends_with(" more"));
}

// "<name> hello", or "<name>" alone when the translation broke the line after it.
bool IsChat(std::string_view message) {
  if (!message.starts_with("<")) return false;
  const std::size_t close = message.find('>');
  // "<>" and names over 39 bytes or holding a space are no chat.
  return close != std::string_view::npos && close > 1 && close <= 40 &&
         message.substr(1, close - 1).find(' ') == std::string_view::npos;
}

}  // namespace

ConsoleLineKind ClassifyServerLine(std::string_view line, ConsoleLineKind previous) {
  const std::string_view head = Head(line);
  if (Has(head, "ERROR") || Has(head, "SEVERE") || Has(head, "FATAL") || Has(head, "严重")) {
    return ConsoleLineKind::kError;
  }
  if (Has(head, "WARN") || Has(head, "警告")) return ConsoleLineKind::kWarn;
  const std::string_view message = Message(line);
  if (IsChat(message)) return ConsoleLineKind::kChat;
  // Returning `previous` carries the colour down a whole trace; one plain or chat line ends it.
  if ((previous == ConsoleLineKind::kError || previous == ConsoleLineKind::kWarn) && IsTraceLine(line)) {
    return previous;
  }
  // A Java exception's first line comes without a head of its own.
  if ((previous == ConsoleLineKind::kError || previous == ConsoleLineKind::kWarn) &&
      (Has(line.substr(0, 120), "Exception: ") || Has(line.substr(0, 120), "Error: "))) {
    return previous;
  }
  return ConsoleLineKind::kPlain;
}

std::optional<Rgb> ColourOf(ConsoleLineKind kind) {
  switch (kind) {
    case ConsoleLineKind::kWarn:
      return style::kConsoleWarn;
    case ConsoleLineKind::kError:
      return style::kConsoleError;
    case ConsoleLineKind::kChat:
      return style::kConsoleChat;
    case ConsoleLineKind::kOwn:
      return style::kConsoleOwn;
    case ConsoleLineKind::kPlain:
      break;
  }
  return std::nullopt;
}

}  // namespace vestrant
