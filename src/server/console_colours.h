#pragma once
// The colour of a console line: by the level the server gave it, chat of its
// own, and the manager's own lines in the brand blue.
#include <optional>
#include <string_view>

#include "base/ui.h"

namespace vestrant {

enum class ConsoleLineKind { kPlain, kWarn, kError, kChat, kOwn };

// A line of the server's output (translated, without its line end).
// `previous` is the kind of the line before: a stack trace's lines and the
// message a chat name was broken from keep its colour.
ConsoleLineKind ClassifyServerLine(std::string_view line, ConsoleLineKind previous);
// The colour of a kind; none for plain lines (the view's own).
std::optional<Rgb> ColourOf(ConsoleLineKind kind);

}  // namespace vestrant
