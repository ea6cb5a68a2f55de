#include "base/command_line.h"

namespace vestrant {
namespace {
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && IsSeparator(line[i])) ++i;
  if (i >= n) return args;

  // The program name.
  {
    std::string word;
    bool in_quotes = false;
    for (; i < n; ++i) {
      char c = line[i];
      if (c == '"') {
        in_quotes = !in_quotes;
        continue;
      }
      if (!in_quotes && IsSeparator(c)) break;
      word.push_back(c);
    }
    args.push_back(std::move(word));
  }

  for (;;) {
    while (i < n && IsSeparator(line[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool in_quotes = false;
    while (i < n) {
      char c = line[i];
      if (!in_quotes && IsSeparator(c)) break;
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            word.push_back('"');
            ++i;
          }
          // An even count leaves the quote to the code below.
        } else {
          word.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (in_quotes && i + 1 < n && line[i + 1] == '"') {
          word.push_back('"');
          i += 2;
          continue;
        }
        in_quotes = !in_quotes;
        ++i;
        continue;
      }
      word.push_back(c);
      ++i;
    }
    args.push_back(std::move(word));
  }
  return args;
}

std::string QuoteCommandArgument(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\r\n\"") == std::string_view::npos) return std::string(word);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Before the closing quote every backslash is doubled.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace vestrant
