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

}  // namespace

std::string NormalizeLineEnds(std::string_view text) { return Normalize(text, nullptr); }

std::string_view LineEndOf(std::string_view text, std::string_view fallback) {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  return fallback;
}

std::optional<std::string> EditedCustomArgs(std::string_view file, std::string_view shown, std::string_view returned,
                                            std::string_view new_line_end) {
  const std::string now = NormalizeLineEnds(returned);
  if (now == NormalizeLineEnds(shown)) return std::nullopt;

  std::vector<std::size_t> from;
  const std::string before = Normalize(file, &from);
  const std::size_t limit = std::min(before.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < limit && before[prefix] == now[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < limit - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;

  std::string out(file.substr(0, from[prefix]));
  out += WithLineEnd(std::string_view(now).substr(prefix, now.size() - prefix - suffix), LineEndOf(file, new_line_end));
  out += file.substr(from[before.size() - suffix]);
  return out;
}

}  // namespace vestrant
