#include "base/text.h"

namespace vestrant {

std::size_t WholeCharactersPrefix(std::string_view bytes, bool utf8) {
  const std::size_t n = bytes.size();
  if (utf8) {
    // Look back over at most three continuation bytes for the lead byte.
    std::size_t i = n;
    int back = 0;
    while (i > 0 && back < 4) {
      auto c = static_cast<unsigned char>(bytes[i - 1]);
      if ((c & 0xC0) != 0x80) {
        std::size_t need = c < 0x80 ? 1 : (c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : (c >= 0xC0 ? 2 : 1)));
        return (n - (i - 1) >= need) ? n : i - 1;
      }
      --i;
      ++back;
    }
    return n;  // not UTF-8 at all: show it as it is
  }
  std::size_t i = 0;
  while (i < n) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 >= n) return i;
      i += 2;
    } else {
      ++i;
    }
  }
  return n;
}

}  // namespace vestrant
