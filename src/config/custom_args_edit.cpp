#include "config/custom_args_edit.h"

#include <algorithm>
#include <vector>

namespace vestrant {

namespace {

// The normalised text, and for each of its bytes (and its end) the offset
// of the byte in `text` it came from.
std::string Normalize(std::string_view text, std::vector<std::size_t>* from) {
  std::string out;
  out.reserve(text.size());
  if (from) from->reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (from) from->push_back(i);
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  if (from) from->push_back(text.size());
  return out;
}

std::string WithLineEnd(std::string_view normalized, std::string_view line_end) {
  std::string out;
  out.reserve(normalized.size());
  for (char c : normalized) {
    if (c == '\n') {
      out.append(line_end);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The common start and end of two texts; they never overlap.
struct Span {
  std::size_t prefix = 0;
  std::size_t suffix = 0;
};
Span Differing(std::string_view a, std::string_view b) {
  Span s;
  const std::size_t limit = std::min(a.size(), b.size());
  while (s.prefix < limit && a[s.prefix] == b[s.prefix]) ++s.prefix;
  while (s.suffix < limit - s.prefix && a[a.size() - 1 - s.suffix] == b[b.size() - 1 - s.suffix]) ++s.suffix;
  return s;
}

}  // namespace

std::string NormalizeLineEnds(std::string_view text) { return Normalize(text, nullptr); }

std::string_view LineEndOf(std::string_view text, std::string_view fallback) {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  return fallback;
}

std::optional<std::string> EditedCustomArgs(std::string_view file, std::string_view shown, std::string_view returned,
                                            std::string_view new_line_end) {
  const std::string was = NormalizeLineEnds(shown);
  const std::string now = NormalizeLineEnds(returned);
  // No file to keep: what the box holds (the template, or an empty text) is stored as it is.
  if (file.empty()) return std::string(returned);
  if (now == was) return std::nullopt;

  std::vector<std::size_t> from;
  const std::string before = Normalize(file, &from);
  // The edit, as a span of what the box showed.
  const Span edit = Differing(was, now);
  // Where the box showed the file otherwise than it is (bytes the locale
  // could not show), as a span of both.
  const Span altered = Differing(before, was);
  // A place in what the box showed, in the file: outside the altered span only.
  auto in_file = [&](std::size_t at) -> std::optional<std::size_t> {
    if (at <= altered.prefix) return at;
    if (at >= was.size() - altered.suffix) return before.size() - (was.size() - at);
    return std::nullopt;
  };
  std::optional<std::size_t> begin = in_file(edit.prefix);
  std::optional<std::size_t> end = in_file(was.size() - edit.suffix);
  std::size_t replaced_from = edit.prefix, replaced_to = now.size() - edit.suffix;
  if (!begin || !end || *begin > *end) {
    // The edit touches what the box altered: what it shows there now is kept.
    const Span direct = Differing(before, now);
    begin = direct.prefix;
    end = before.size() - direct.suffix;
    replaced_from = direct.prefix;
    replaced_to = now.size() - direct.suffix;
  }

  std::string out(file.substr(0, from[*begin]));
  out += WithLineEnd(std::string_view(now).substr(replaced_from, replaced_to - replaced_from),
                     LineEndOf(file, new_line_end));
  out += file.substr(from[*end]);
  return out;
}

}  // namespace vestrant
