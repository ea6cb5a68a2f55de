#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vestrant {

// The length of the longest prefix of `bytes` that ends on a character
// boundary, so a character split between two reads is never shown in halves.
// `bytes` must start on a boundary. UTF-8 when `utf8`, else a double-byte
// code page whose lead bytes are 0x81..0xFE.
std::size_t WholeCharactersPrefix(std::string_view bytes, bool utf8);

// The character `bytes` starts with, in the same two encodings. UTF-8 gives
// the Unicode code point (overlong forms, surrogates and values past
// U+10FFFF are not characters); the double-byte code page gives a single
// byte as itself and a pair as lead * 256 + trail (0xA3B0 is the full-width
// zero). `size` is 0 when the bytes start no valid character.
struct LeadingCharacter {
  std::uint32_t code = 0;
  std::size_t size = 0;
};
LeadingCharacter FirstCharacter(std::string_view bytes, bool utf8);

// Characters that show nothing of themselves yet change what is around
// them: the bidirectional controls (U+202A..U+202E, U+2066..U+2069, U+061C,
// U+200E, U+200F), the zero-width and other invisible format characters
// (U+200B..U+200D, U+2060..U+2064, U+FEFF, U+00AD, U+180E, the tags of
// plane 14), the line and paragraph separators and the C1 controls.
bool IsInvisibleFormatCharacter(std::uint32_t code);

// Whether UTF-8 bytes hold one of them.
bool HasInvisibleCharacters(std::string_view utf8);

// UTF-8 with each such character written as a visible escape: "\u202E"
// (four hex digits; "\U000E0041" past U+FFFF). Every other byte, an
// ill-formed one included, stays as it is.
std::string EscapeInvisibleCharacters(std::string_view utf8);

}  // namespace vestrant
