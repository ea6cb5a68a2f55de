#pragma once
// Helpers on byte strings. Texts of the core are bytes in the system's
// narrow code page; nothing here converts or interprets characters beyond ASCII.
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to
// right over the original text, as a text-replace of a whole string does.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Splits at every occurrence of `separator` (non-empty). "a|b|" gives a, b, "".
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// Leading and trailing blanks and tabs removed.
std::string_view TrimBlanks(std::string_view text);
// Leading and trailing spaces only.
std::string_view TrimSpaces(std::string_view text);

std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);

// The integer a text starts with, after leading blanks: optional sign, then
// digits. Anything else, or nothing, gives 0; overflow saturates.
long long ToInt(std::string_view text);

bool HasLineBreak(std::string_view text);

}  // namespace vestrant
