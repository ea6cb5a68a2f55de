/*
 * Reads and edits INI text in two ways that share the same line, header and key parsing. The free
 * functions scan the whole text at each call and return a value or a new text. Document splits the
 * text once into blocks of lines, looks sections up by lower-case name, and joins the lines again
 * in Text(). Both ways must pick the same section and the same key line, so a change to a matching
 * or insertion rule in one belongs in the other as well.
 */
#include "base/ini.h"

#include <optional>

#include "base/bytes.h"

namespace vestrant::ini {
namespace {

// Offsets into the scanned text, not copies, so an edit can splice around a line and keep its
// neighbours byte for byte.
struct Line {
  std::size_t begin;  // first byte
  std::size_t end;    // one past the content, before "\r\n" or "\n"
  std::size_t next;   // start of the following line
};

// Walks the text line by line. A final line break does not produce an extra empty line: "a\r\nb"
// gives {0, 1, 3} and then {3, 4, 4}, and "a\n" gives a single line. The text must outlive the
// walker, which holds only a view.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::optional<Line> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    Line line{pos_, 0, 0};
    std::size_t nl = text_.find('\n', pos_);
    if (nl == std::string_view::npos) {
      line.end = text_.size();
      line.next = text_.size();
    } else {
      // The test `nl > pos_` keeps `nl - 1` from wrapping round when the text starts with a line
      // break.
      line.end = (nl > pos_ && text_[nl - 1] == '\r') ? nl - 1 : nl;
      line.next = nl + 1;
    }
    pos_ = line.next;
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A section header's name, when the line is one.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  // The last "]" closes the name, so "[a] ; note" names "a" and "[a]b]" names "a]b". A "[" line
  // without any "]" is no header and may still be parsed as a key line. "[]" is a header with an
  // empty name and so ends the section before it.
  std::size_t close = t.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  return TrimBlanks(t.substr(1, close - 1));
}

struct KeyLine {
  std::string_view name;
  std::string_view value;
};

std::optional<KeyLine> ParseKey(std::string_view line) {
  // Only the first "=" splits, so "a=b=c" has the name "a" and the value "b=c". Both views point
  // into `line`.
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = TrimBlanks(line.substr(0, eq));
  if (name.empty()) return std::nullopt;
  return KeyLine{name, TrimBlanks(line.substr(eq + 1))};
}

// Removes one pair only, and only when both ends are the same quote character; a lone quote, which
// is both front and back, is kept thanks to the size test.
std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The first line break decides for the whole text, even when later lines end differently.
std::string_view LineEndOf(std::string_view text, std::string_view fallback) {
  std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return fallback;
  return (nl > 0 && text[nl - 1] == '\r') ? std::string_view("\r\n") : std::string_view("\n");
}

}  // namespace

std::string GetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view def) {
  // Blanks around the asked-for names are ignored as those in the file are.
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  Lines lines(text);
  bool in_section = false;
  bool seen_section = false;
  while (auto line = lines.Next()) {
    std::string_view content = text.substr(line->begin, line->end - line->begin);
    if (auto name = SectionName(content)) {
      if (seen_section && in_section) break;  // the first matching section decides
      in_section = EqualsIgnoreCaseAscii(*name, section);
      seen_section = seen_section || in_section;
      continue;
    }
    if (!in_section) continue;
    // The first line of the key wins; later duplicates in the section are not reached.
    if (auto kv = ParseKey(content); kv && EqualsIgnoreCaseAscii(kv->name, key)) {
      return std::string(StripQuotes(kv->value));
    }
  }
  return std::string(def);
}

bool IsStorableSection(std::string_view section) {
  // The explicit length keeps the NUL in the set of characters; without it the view would stop
  // before the "\0". The same holds for the two checks below.
  return section.find_first_of(std::string_view("\r\n]\0", 4)) == std::string_view::npos &&
         !TrimBlanks(section).empty();
}

bool IsStorableKey(std::string_view key) {
  // A line "[k=v]" would read as a section header.
  return key.find_first_of(std::string_view("\r\n=\0", 4)) == std::string_view::npos && !TrimBlanks(key).empty() &&
         TrimBlanks(key).front() != '[';
}

bool IsStorableValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value,
                     std::string_view new_line_end) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  const std::string_view eol = LineEndOf(text, new_line_end);
  Lines lines(text);
  bool in_section = false;
  bool found_section = false;
  std::optional<Line> last_content;  // last non-blank line of the matching section
  while (auto line = lines.Next()) {
    std::string_view content = text.substr(line->begin, line->end - line->begin);
    if (auto name = SectionName(content)) {
      if (in_section) break;
      if (!found_section && EqualsIgnoreCaseAscii(*name, section)) {
        in_section = found_section = true;
        // The header counts as content, so a section without entries gets its new key straight
        // under the header.
        last_content = line;
      }
      continue;
    }
    if (!in_section) continue;
    if (auto kv = ParseKey(content); kv && EqualsIgnoreCaseAscii(kv->name, key)) {
      std::string out;
      out.reserve(text.size() + value.size());
      // Everything before and after the line's content is copied as it was, its line end included.
      // The line itself is rebuilt with the file's spelling of the key but without blanks or
      // quotes: writing 2 over "  Port = 1" gives "Port=2".
      out.append(text.substr(0, line->begin));
      out.append(kv->name);
      out.push_back('=');
      out.append(value);
      out.append(text.substr(line->end));
      return out;
    }
    if (!TrimBlanks(content).empty()) last_content = line;
  }

  std::string entry;
  entry.append(key);
  entry.push_back('=');
  entry.append(value);
  entry.append(eol);

  std::string out;
  if (found_section) {
    // Insert after the section's last non-blank line, keeping blank lines
    // that separate it from the next section.
    std::size_t at = last_content->next;
    out.append(text.substr(0, at));
    // `next` equals `end` only on a last line without a line end. Adding y=2 to "[a]\nx=1" must
    // first close that line, which gives "[a]\nx=1\ny=2\n"; otherwise the entry would join the old
    // value.
    if (last_content->next == last_content->end) out.append(eol);  // last line had no line end
    out.append(entry);
    out.append(text.substr(at));
    return out;
  }
  out.append(text);
  if (!out.empty() && out.back() != '\n') out.append(eol);
  out.push_back('[');
  out.append(section);
  out.push_back(']');
  out.append(eol);
  out.append(entry);
  return out;
}

std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  std::string out;
  out.reserve(text.size());
  Lines lines(text);
  bool in_section = false;
  bool seen_section = false;
  while (auto line = lines.Next()) {
    const std::string_view content = text.substr(line->begin, line->end - line->begin);
    if (auto name = SectionName(content)) {
      // Only the first matching section is read (GetValue), so only it changes.
      in_section = !seen_section && EqualsIgnoreCaseAscii(*name, section);
      seen_section = seen_section || in_section;
    } else if (in_section) {
      // Skipping the append drops the line together with its line end, so no blank line is left
      // behind.
      if (auto kv = ParseKey(content); kv && EqualsIgnoreCaseAscii(kv->name, key)) continue;
    }
    out.append(text.substr(line->begin, line->next - line->begin));
  }
  return out;
}

namespace {
// Folds A to Z only and leaves other bytes alone, whatever the locale, so that map lookups suit
// the ASCII comparison used by the free functions.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Returns a view of a literal, which lives as long as the program. Document keeps such views after
// the text it was parsed from may be gone, so a view into the caller's text must not be stored in
// their place.
std::string_view InternedEol(std::string_view eol) {
  if (eol == "\r\n") return "\r\n";
  if (eol == "\n") return "\n";
  return {};
}
}  // namespace

Document::Document(std::string_view text, std::string_view new_line_end) {
  eol_ = InternedEol(LineEndOf(text, new_line_end));
  if (eol_.empty()) eol_ = "\r\n";  // only an odd fallback is not one of the two
  // The block for lines before any header exists even when it stays empty. It is not entered in
  // `first_block_`, so Find never returns it.
  blocks_.emplace_back();
  Lines lines(text);
  while (auto line = lines.Next()) {
    std::string_view content = text.substr(line->begin, line->end - line->begin);
    if (auto name = SectionName(content)) {
      blocks_.emplace_back();
      blocks_.back().header = true;
      // try_emplace leaves an existing entry alone, so the first of several sections with one name
      // stays the one found. An index is stored because pointers would dangle when `blocks_`
      // grows.
      first_block_.try_emplace(LowerAscii(*name), blocks_.size() - 1);
    }
    blocks_.back().lines.push_back({std::string(content), InternedEol(text.substr(line->end, line->next - line->end))});
  }
}

const Document::Block* Document::Find(std::string_view section) const {
  auto it = first_block_.find(LowerAscii(TrimBlanks(section)));
  return it == first_block_.end() ? nullptr : &blocks_[it->second];
}

std::string Document::Get(std::string_view section, std::string_view key, std::string_view def) const {
  key = TrimBlanks(key);
  if (const Block* block = Find(section)) {
    for (std::size_t i = 1; i < block->lines.size(); ++i) {
      if (auto kv = ParseKey(block->lines[i].content); kv && EqualsIgnoreCaseAscii(kv->name, key)) {
        return std::string(StripQuotes(kv->value));
      }
    }
  }
  return std::string(def);
}

void Document::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  std::string entry;
  entry.append(key);
  entry.push_back('=');
  entry.append(value);
  if (const Block* found = Find(section)) {
    // Find gives a const pointer; its offset in `blocks_` leads to the same block in mutable form.
    Block& block = blocks_[static_cast<std::size_t>(found - blocks_.data())];
    std::size_t last_content = 0;
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      Line& line = block.lines[i];
      if (auto kv = ParseKey(line.content); kv && EqualsIgnoreCaseAscii(kv->name, key)) {
        std::string replaced(kv->name);
        replaced.push_back('=');
        replaced.append(value);
        line.content = std::move(replaced);
        return;
      }
      if (!TrimBlanks(line.content).empty()) last_content = i;
    }
    // The new line goes below this one, which may have been the last of the text and without a
    // line end.
    if (block.lines[last_content].eol.empty()) block.lines[last_content].eol = eol_;
    block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(last_content) + 1, Line{entry, eol_});
    return;
  }
  Block* last = nullptr;
  // Looks backwards for the text's last line, since the opening block can be empty. With no line
  // at all, as in an empty document, nothing needs closing and the new header comes first.
  for (auto it = blocks_.rbegin(); it != blocks_.rend() && !last; ++it) {
    if (!it->lines.empty()) last = &*it;
  }
  if (last && last->lines.back().eol.empty()) last->lines.back().eol = eol_;
  Block block;
  block.header = true;
  block.lines.push_back({"[" + std::string(section) + "]", eol_});
  block.lines.push_back({std::move(entry), eol_});
  blocks_.push_back(std::move(block));
  first_block_.emplace(LowerAscii(section), blocks_.size() - 1);
}

void Document::Remove(std::string_view section, std::string_view key) {
  key = TrimBlanks(key);
  const Block* found = Find(section);
  if (!found) return;
  std::vector<Line>& lines = blocks_[static_cast<std::size_t>(found - blocks_.data())].lines;
  // The header line stays; every line of the key under it goes.
  std::erase_if(lines, [&](const Line& line) {
    if (&line == &lines.front()) return false;
    auto kv = ParseKey(line.content);
    return kv && EqualsIgnoreCaseAscii(kv->name, key);
  });
}

std::string Document::Text() const {
  std::size_t size = 0;
  for (const Block& block : blocks_) {
    for (const Line& line : block.lines) size += line.content.size() + line.eol.size();
  }
  std::string out;
  // The size was summed beforehand so that the text is built in one allocation.
  out.reserve(size);
  for (const Block& block : blocks_) {
    for (const Line& line : block.lines) {
      out.append(line.content);
      out.append(line.eol);
    }
  }
  return out;
}

}  // namespace vestrant::ini
