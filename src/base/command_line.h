#pragma once
// Splitting a command line the way a Windows program's runtime splits the
// line that CreateProcess hands it, so one custom launch line means the same
// on every system and no shell ever sees it.
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

// The first word is the program: quotes group, backslashes are literal. In
// the words after it, 2n backslashes before a quote give n backslashes and the
// quote groups; 2n+1 give n backslashes and a literal quote; "" inside quotes
// is a literal quote. Blanks, tabs and line breaks separate words.
std::vector<std::string> SplitCommandLine(std::string_view line);

// One word after the first as SplitCommandLine gives it back: unchanged when
// it holds no blank, tab, line break or quote (and is not empty); otherwise
// in quotes, with quotes and the backslashes before them escaped.
std::string QuoteCommandArgument(std::string_view word);

}  // namespace vestrant
