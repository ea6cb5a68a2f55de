#pragma once
// What an edit on the custom-argument page does to "VestrantRun.txt". The
// boxes of the front ends change line ends (the Qt box gives LF for CR LF,
// the Win32 edit CR LF for LF) and the Qt one round-trips the text through
// the locale, so the file is never written back from the box whole: a text
// the user did not change leaves the file alone, and an edit replaces only
// the part of the file it changed, in the file's own line end.
#include <optional>
#include <string>
#include <string_view>

namespace vestrant {

// The text with every CR LF and every lone CR as LF.
std::string NormalizeLineEnds(std::string_view text);
// "\r\n" when the text holds a CR LF, else "\n" when it holds an LF, else `fallback`.
std::string_view LineEndOf(std::string_view text, std::string_view fallback);

// `file`: the file's bytes when the page was filled ("" when there is none);
// `shown`: what the box gave back right after it was filled; `returned`:
// what it gives now; `new_line_end`: for a file that has no line end yet.
// With no file (or an empty one), what the box holds, as it holds it.
// Otherwise nullopt when, line ends aside, `returned` is `shown` (nothing
// edited: the file is left alone).
// Otherwise the new file: the bytes of `file` before and after the changed
// span kept as they are (where the box showed them otherwise, as the file
// has them, unless the edit reaches into them), the changed span in the
// file's line end.
std::optional<std::string> EditedCustomArgs(std::string_view file, std::string_view shown, std::string_view returned,
                                            std::string_view new_line_end);

}  // namespace vestrant
