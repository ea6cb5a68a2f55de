#include "base/text.h"

#include <cstdio>
#include <cstring>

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

LeadingCharacter FirstCharacter(std::string_view bytes, bool utf8) {
  if (bytes.empty()) return {};
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned c = at(0);
  if (c < 0x80) return {c, 1};
  if (!utf8) {
    if (c == 0x80) return {c, 1};  // the euro sign of code page 936
    if (c == 0xFF || bytes.size() < 2) return {};
    const unsigned t = at(1);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return {};
    return {c << 8 | t, 2};
  }
  std::size_t size;
  std::uint32_t code;
  std::uint32_t least;
  if (c >= 0xC2 && c <= 0xDF) {
    size = 2, code = c & 0x1F, least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    size = 3, code = c & 0x0F, least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    size = 4, code = c & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    if ((at(i) & 0xC0) != 0x80) return {};
    code = code << 6 | (at(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, size};
}

bool IsInvisibleFormatCharacter(std::uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
         c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

namespace {
// Every such character starts with one of these bytes; most text holds none.
bool MayStartInvisible(unsigned char b) {
  return b == 0xC2 || b == 0xD8 || b == 0xE1 || b == 0xE2 || b == 0xEF || b == 0xF3;
}

// The first byte above 0x7F from `i` on, or the end; eight bytes at a time,
// since console text is mostly ASCII.
std::size_t SkipAscii(std::string_view bytes, std::size_t i) {
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}
}  // namespace

bool HasInvisibleCharacters(std::string_view utf8) {
  for (std::size_t i = SkipAscii(utf8, 0); i < utf8.size(); ++i) {
    if (!MayStartInvisible(static_cast<unsigned char>(utf8[i]))) continue;
    const LeadingCharacter ch = FirstCharacter(utf8.substr(i), true);
    if (ch.size > 0 && IsInvisibleFormatCharacter(ch.code)) return true;
  }
  return false;
}

std::string EscapeInvisibleCharacters(std::string_view utf8) {
  auto may_start = MayStartInvisible;
  std::size_t i = SkipAscii(utf8, 0);
  while (i < utf8.size() && !may_start(static_cast<unsigned char>(utf8[i]))) ++i;
  if (i == utf8.size()) return std::string(utf8);
  std::string out(utf8.substr(0, i));
  while (i < utf8.size()) {
    if (!may_start(static_cast<unsigned char>(utf8[i]))) {
      out.push_back(utf8[i++]);
      continue;
    }
    const LeadingCharacter ch = FirstCharacter(utf8.substr(i), true);
    if (ch.size == 0 || !IsInvisibleFormatCharacter(ch.code)) {
      const std::size_t n = ch.size == 0 ? 1 : ch.size;
      out.append(utf8.substr(i, n));
      i += n;
      continue;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, ch.code > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(ch.code));
    out += buf;
    i += ch.size;
  }
  return out;
}

}  // namespace vestrant
