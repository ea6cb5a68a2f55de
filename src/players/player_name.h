#pragma once
// Which entries of the player list are names the manager lists and acts on.
// An offline-mode server lets anyone join under any name: a "name" such as
// "@a" would make "kick @a" or "kill @e" hit every player, and a blank or a
// quote would change the command's words.
#include <string_view>

namespace vestrant {

inline constexpr int kMaxPlayerNameCharacters = 16;

// 1 to 16 characters (not bytes: offline servers admit Chinese names) of
// valid text in the narrow code page, UTF-8 when `utf8`, else GBK; none of
// them "@", a blank (full-width and other Unicode blanks too), a quote (' or
// "), a backslash, or a control or invisible formatting character.
bool IsValidPlayerName(std::string_view name, bool utf8);
// The same in the system's narrow code page.
bool IsValidPlayerName(std::string_view name);

}  // namespace vestrant
