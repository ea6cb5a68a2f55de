#pragma once
#include <cstddef>
#include <cstdint>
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

}  // namespace vestrant
