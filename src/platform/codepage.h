#pragma once
// The system's narrow code page and conversion between it and UTF-8. The
// narrow code page is the locale's code set on POSIX (UTF-8 on today's
// systems) and the ANSI code page on Windows (GBK on a Chinese Windows).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vestrant::platform {

class CodePage {
 public:
  // The system's narrow code page, for the life of the program; safe to use
  // from any thread.
  static const CodePage& System();
  // A code page by name ("UTF-8", "GBK"); null when the system has no such
  // code page. For tests and tools; the product uses System().
  static std::unique_ptr<CodePage> Named(std::string_view name);

  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;
  ~CodePage();

  bool IsUtf8() const;
  // UTF-8 into this code page. A character the code page lacks, and every
  // byte that is not part of valid UTF-8, becomes "?".
  std::string FromUtf8(std::string_view utf8) const;
  // This code page into UTF-8. A byte that starts no character of the code
  // page becomes "?" (on Windows, the system's replacement character).
  std::string ToUtf8(std::string_view text) const;
  // The length of the longest prefix of `bytes` that ends on a character
  // boundary (`bytes` starts on one): what is left is the start of a
  // character whose other bytes have not come yet.
  std::size_t WholePrefix(std::string_view bytes) const;

  struct Impl;

 private:
  explicit CodePage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when narrow texts are UTF-8 (Linux); false for the double-byte code
// page of a Chinese Windows (GBK).
bool NarrowIsUtf8();

// The system code page's conversions.
std::string Utf8ToNarrow(std::string_view utf8);
std::string NarrowToUtf8(std::string_view narrow);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// The length of the longest prefix of `bytes` that is well-formed UTF-8.
std::size_t ValidUtf8Prefix(std::string_view bytes);
// Well-formed UTF-8 with every ill-formed byte replaced by "?".
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace vestrant::platform
