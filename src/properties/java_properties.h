#pragma once
// server.properties as the server reads it: java.util.Properties' rules.
// Lines end in "\n", "\r" or "\r\n"; a line whose first non-blank character
// is '#' or '!' is a comment; a line ending in an odd number of backslashes
// goes on in the next one (whose leading blanks are dropped); the key ends
// at the first unescaped '=', ':' or blank, and blanks plus one '=' or ':'
// after it separate it from the value; \t \n \r \f \uXXXX are undone and any
// other escaped character stands for itself; the last of duplicate keys wins.
// The bytes are the system's narrow code page; \uXXXX escapes are given in it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

// Properties.loadConvert: the escapes of a key or value undone, \uXXXX units
// gathered so that a surrogate pair becomes one character of the code page.
// False when a "\u" lacks its four hex digits (kept as "u" and what follows).
bool UnescapeProperty(std::string_view in, std::string& out);

// One key and value, and where the raw bytes of its line lie in the text.
struct PropertyLine {
  std::string key;              // escapes undone
  std::string value;            // escapes undone
  std::size_t line_begin = 0;   // the first byte of the key
  std::size_t key_end = 0;      // past the key's last byte
  std::size_t value_begin = 0;  // the first byte of the value (line_end when empty)
  std::size_t line_end = 0;     // past the last byte of the line, before its line end
  // Its key or value holds a "\u" not followed by four hex digits: Java
  // refuses the whole file for it. Such an escape is kept as its letters.
  bool malformed = false;
  std::size_t line_number = 0;  // of the first natural line, from 1
};

struct ParsedProperties {
  std::vector<PropertyLine> lines;  // in file order, duplicates included
  // The line number of the first malformed escape; 0 when there is none.
  std::size_t malformed_line = 0;

  // The line that counts for a key: the last one naming it; null when none.
  const PropertyLine* Find(std::string_view key) const;
};

ParsedProperties ParseProperties(std::string_view text);

// The value the server sees for a key, or none when the text lacks it.
std::optional<std::string> LookupProperty(std::string_view text, std::string_view key);

// A value written so that the reader above gives it back: backslashes are
// doubled, line breaks written as \n and \r, and blanks, '=' and ':' at its
// start escaped.
std::string EscapePropertyValue(std::string_view value);

// A key written so that the reader gives it back: its separators, blanks,
// backslashes and a leading comment mark escaped.
std::string EscapePropertyKey(std::string_view key);

// The first line end of the text ("\r\n", "\n" or "\r"), or `fallback` when
// the text has none.
std::string_view PropertiesLineEnd(std::string_view text, std::string_view fallback);

}  // namespace vestrant
