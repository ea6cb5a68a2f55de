#pragma once
#include <cstddef>
#include <string_view>

namespace vestrant {

// The length of the longest prefix of `bytes` that ends on a character
// boundary, so a character split between two reads is never shown in halves.
// `bytes` must start on a boundary. UTF-8 when `utf8`, else a double-byte
// code page whose lead bytes are 0x81..0xFE.
std::size_t WholeCharactersPrefix(std::string_view bytes, bool utf8);

}  // namespace vestrant
