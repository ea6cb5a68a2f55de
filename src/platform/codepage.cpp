// The UTF-8 rules shared by both systems' code pages.
#include <cstring>

#include "platform/codepage.h"

namespace vestrant::platform {

namespace {

// The length of the well-formed sequence at the start of `p` (`left` bytes
// there), or 0 when it is ill-formed or cut short.
inline std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  if (c < 0xC2) return 0;
  if (c < 0xE0) return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
  if (c < 0xF0) {
    if (left < 3) return 0;
    const unsigned c1 = p[1];
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;
    return (c1 & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  if (c < 0xF5) {
    if (left < 4) return 0;
    const unsigned c1 = p[1];
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
    return (c1 & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80 ? 4 : 0;
  }
  return 0;
}

// Eight ASCII bytes at a time: log lines are mostly ASCII.
inline std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t ValidUtf8Prefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      i += AsciiRun(p + i, n - i);
      continue;
    }
    const std::size_t len = SequenceLength(p + i, n - i);
    if (len == 0) break;
    i += len;
  }
  return i;
}

bool IsValidUtf8(std::string_view bytes) { return ValidUtf8Prefix(bytes) == bytes.size(); }

std::string SanitizeUtf8(std::string_view bytes) {
  std::size_t good = ValidUtf8Prefix(bytes);
  if (good == bytes.size()) return std::string(bytes);
  std::string out(bytes.substr(0, good));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = good;
  while (i < bytes.size()) {
    const std::size_t len = SequenceLength(p + i, bytes.size() - i);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    const std::size_t run = len == 1 ? AsciiRun(p + i, bytes.size() - i) : len;
    out.append(bytes.substr(i, run));
    i += run;
  }
  return out;
}

bool NarrowIsUtf8() { return CodePage::System().IsUtf8(); }
std::string Utf8ToNarrow(std::string_view utf8) { return CodePage::System().FromUtf8(utf8); }
std::string NarrowToUtf8(std::string_view narrow) { return CodePage::System().ToUtf8(narrow); }

}  // namespace vestrant::platform
