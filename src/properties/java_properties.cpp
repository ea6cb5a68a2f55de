#include "properties/java_properties.h"

#include "platform/file_io.h"

namespace vestrant {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One logical line: its characters (continuations joined, the backslash
// before each line end and the next line's leading blanks gone) and where
// each lies in the text.
struct LogicalLine {
  std::string chars;
  std::vector<std::size_t> at;
  std::size_t begin = 0;  // the first byte of what `chars` holds (or held last)
  std::size_t end = 0;    // past the last byte that belongs to the line
};

// java.util.Properties.LineReader, byte for byte.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : t_(text) {}

  bool Next(LogicalLine& line) {
    line.chars.clear();
    line.at.clear();
    bool skip_blanks = true;
    bool continued = false;  // the line goes on from a backslash
    bool backslash = false;  // an odd run of backslashes ends what was read
    for (;;) {
      if (off_ >= t_.size()) {
        // A lone backslash at the very end still makes a line (Java reads
        // it as an empty key with an empty value); one already dropped
        // before a comment does not.
        if (line.chars.empty()) return false;
        if (backslash) Drop(line);
        return true;
      }
      const char c = t_[off_++];
      if (skip_blanks) {
        if (IsBlank(c)) continue;
        if (!continued && IsLineEnd(c)) continue;
        skip_blanks = false;
        continued = false;
      }
      if (line.chars.empty() && (c == '#' || c == '!')) {
        // A comment, to the next line end; it never goes on.
        while (off_ < t_.size() && !IsLineEnd(t_[off_])) ++off_;
        if (off_ < t_.size()) ++off_;
        skip_blanks = true;
        continue;
      }
      if (!IsLineEnd(c)) {
        if (line.chars.empty()) line.begin = off_ - 1;
        line.chars.push_back(c);
        line.at.push_back(off_ - 1);
        line.end = off_;
        backslash = c == '\\' ? !backslash : false;
        continue;
      }
      if (line.chars.empty()) {
        skip_blanks = true;
        continue;
      }
      if (off_ >= t_.size()) {
        if (backslash) Drop(line);
        return true;
      }
      if (!backslash) return true;
      Drop(line);
      skip_blanks = true;
      continued = true;
      backslash = false;
      if (c == '\r' && t_[off_] == '\n') ++off_;
    }
  }

 private:
  // The backslash that continued the line is not part of it; its byte still
  // counts as the line's (a writer replaces it with the value).
  static void Drop(LogicalLine& line) {
    line.chars.pop_back();
    line.at.pop_back();
  }

  std::string_view t_;
  std::size_t off_ = 0;
};

}  // namespace

bool UnescapeProperty(std::string_view in, std::string& out) {
  bool ok = true;
  std::u16string units;
  auto flush = [&] {
    if (!units.empty()) out += platform::NarrowFromUtf16(units);
    units.clear();
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\' || i + 1 >= in.size()) {
      flush();
      out.push_back(c);
      continue;
    }
    c = in[++i];
    if (c == 'u') {
      int v = 0;
      bool hex = i + 4 < in.size();
      for (std::size_t k = 1; hex && k <= 4; ++k) {
        const int d = HexDigit(in[i + k]);
        hex = d >= 0;
        v = v * 16 + d;
      }
      if (hex) {
        units.push_back(static_cast<char16_t>(v));
        i += 4;
        continue;
      }
      ok = false;
    }
    flush();
    switch (c) {
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'f':
        out.push_back('\f');
        break;
      default:
        out.push_back(c);
    }
  }
  flush();
  return ok;
}

namespace {

// Natural line numbers, counted forward as the lines come in order.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : t_(text) {}
  std::size_t At(std::size_t pos) {
    for (; off_ < pos && off_ < t_.size(); ++off_) {
      if (t_[off_] == '\n' || (t_[off_] == '\r' && (off_ + 1 >= t_.size() || t_[off_ + 1] != '\n'))) ++line_;
    }
    return line_;
  }

 private:
  std::string_view t_;
  std::size_t off_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

const PropertyLine* ParsedProperties::Find(std::string_view key) const {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

ParsedProperties ParseProperties(std::string_view text) {
  ParsedProperties parsed;
  LineReader reader(text);
  LineCounter counter(text);
  LogicalLine line;
  while (reader.Next(line)) {
    const std::string& s = line.chars;
    // Properties.load0: the key ends at an unescaped '=', ':' or blank;
    // blanks and at most one '=' or ':' then lead to the value.
    std::size_t key_len = 0;
    std::size_t value_start = s.size();
    bool separator = false;
    bool backslash = false;
    for (; key_len < s.size(); ++key_len) {
      const char c = s[key_len];
      if (!backslash && (c == '=' || c == ':')) {
        value_start = key_len + 1;
        separator = true;
        break;
      }
      if (!backslash && IsBlank(c)) {
        value_start = key_len + 1;
        break;
      }
      backslash = c == '\\' ? !backslash : false;
    }
    while (value_start < s.size()) {
      const char c = s[value_start];
      if (!IsBlank(c)) {
        if (separator || (c != '=' && c != ':')) break;
        separator = true;
      }
      ++value_start;
    }
    PropertyLine entry;
    const bool key_ok = UnescapeProperty(std::string_view(s).substr(0, key_len), entry.key);
    const bool value_ok = UnescapeProperty(std::string_view(s).substr(value_start), entry.value);
    entry.malformed = !key_ok || !value_ok;
    entry.line_begin = line.begin;
    entry.line_end = line.end;
    entry.value_begin = value_start < s.size() ? line.at[value_start] : line.end;
    entry.key_end = key_len > 0 ? line.at[key_len - 1] + 1 : entry.line_begin;
    entry.line_number = counter.At(entry.line_begin);
    if (entry.malformed && parsed.malformed_line == 0) parsed.malformed_line = entry.line_number;
    parsed.lines.push_back(std::move(entry));
  }
  return parsed;
}

std::optional<std::string> LookupProperty(std::string_view text, std::string_view key) {
  const ParsedProperties parsed = ParseProperties(text);
  const PropertyLine* line = parsed.Find(key);
  if (line == nullptr) return std::nullopt;
  return line->value;
}

std::string EscapePropertyValue(std::string_view value) {
  std::string out;
  bool leading = true;
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (leading && c == ' ') {
      out += "\\ ";
    } else if (leading && c == '\t') {
      out += "\\t";
    } else if (leading && c == '\f') {
      out += "\\f";
    } else if (leading && (c == '=' || c == ':')) {
      // After a blank separator the first '=' or ':' would be taken as one.
      out.push_back('\\');
      out.push_back(c);
    } else {
      out.push_back(c);
    }
    if (!IsBlank(c)) leading = false;
  }
  return out;
}

std::string EscapePropertyKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '=' || c == ':' || c == ' ' || (out.empty() && (c == '#' || c == '!'))) {
      out.push_back('\\');
      out.push_back(c);
    } else {
      out += EscapePropertyValue(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string_view PropertiesLineEnd(std::string_view text, std::string_view fallback) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return fallback;
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace vestrant
