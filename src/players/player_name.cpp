#include "players/player_name.h"

#include <cstdint>

#include "base/text.h"
#include "platform/codepage.h"

namespace vestrant {

namespace {

bool IsRefusedAscii(std::uint32_t c) {
  return c < 0x20 || c == 0x7F || c == ' ' || c == '@' || c == '"' || c == '\'' || c == '\\';
}

// Blanks, controls and invisible formatting characters of Unicode beyond
// ASCII: they read as a blank or as nothing, so a name holding one looks like
// another player's.
bool IsRefusedUnicode(std::uint32_t c) {
  return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

// The full-width blank of GBK; the code page has no other blank or control
// among its two-byte characters.
constexpr std::uint32_t kGbkFullWidthBlank = 0xA1A1;

}  // namespace

bool IsValidPlayerName(std::string_view name, bool utf8) {
  int characters = 0;
  while (!name.empty()) {
    const LeadingCharacter ch = FirstCharacter(name, utf8);
    if (ch.size == 0) return false;
    if (ch.size == 1 && IsRefusedAscii(ch.code)) return false;
    if (utf8 ? IsRefusedUnicode(ch.code) : ch.code == kGbkFullWidthBlank) return false;
    if (++characters > kMaxPlayerNameCharacters) return false;
    name.remove_prefix(ch.size);
  }
  return characters > 0;
}

bool IsValidPlayerName(std::string_view name) { return IsValidPlayerName(name, platform::NarrowIsUtf8()); }

}  // namespace vestrant
