#pragma once
// INI text with the semantics of the Windows profile-string functions, as a
// user's file sees them: section and key names match without regard to case;
// a missing section or key gives the default; a write changes only its own
// line, creates what is missing and keeps every other byte of the text. The
// file on disk is platform/ini_file.h.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vestrant::ini {

// The value of `key` in `section` of an INI text, or `def`. Blanks around
// names and values are ignored and one pair of enclosing quotes is removed.
std::string GetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view def);

// Whether a name or value can be stored: no line break, no NUL byte; a key
// is not empty, holds no "=" and does not start with "["; a section holds no "]".
bool IsStorableSection(std::string_view section);
bool IsStorableKey(std::string_view key);
bool IsStorableValue(std::string_view value);

// The text after writing key=value. The text keeps its own line end; an
// empty or single-line text gets `new_line_end`. Callers check the names and
// the value with the IsStorable functions first.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value,
                     std::string_view new_line_end);

// The text without `key` in `section` (every line of it there, so no
// duplicate shows through); every other byte stays.
std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key);

// An INI text parsed once for many reads and writes: Get and Set give what
// GetValue and SetValue give on the text as it stands, and Text() is the text
// SetValue would have made, without scanning the whole text at every call.
class Document {
 public:
  explicit Document(std::string_view text = {}, std::string_view new_line_end = "\n");

  std::string Get(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Callers check the names and the value with the IsStorable functions first.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // What RemoveKey gives on the text as it stands.
  void Remove(std::string_view section, std::string_view key);
  std::string Text() const;

 private:
  struct Line {
    std::string content;
    std::string_view eol;  // "\r\n", "\n", or empty on a last line without one
  };
  // The lines from one section header to the next; the first block holds
  // the lines before any header and no header.
  struct Block {
    std::vector<Line> lines;
    bool header = false;
  };
  const Block* Find(std::string_view section) const;

  std::vector<Block> blocks_;
  // The first block of each section name, ASCII lower case.
  std::unordered_map<std::string, std::size_t> first_block_;
  std::string_view eol_;
};

}  // namespace vestrant::ini
