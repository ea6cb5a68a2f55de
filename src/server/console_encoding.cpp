#include "server/console_encoding.h"

#include <cstring>

#include "base/text.h"

namespace vestrant {

namespace {

// The first byte above 0x7F from `from` on, or `to`; eight bytes at a time,
// since log lines are mostly ASCII.
std::size_t FirstNonAscii(std::string_view bytes, std::size_t from, std::size_t to) {
  const char* p = bytes.data();
  std::size_t i = from;
  for (; i + 8 <= to; i += 8) {
    unsigned long long word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < to && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

bool IsAscii(std::string_view bytes) { return FirstNonAscii(bytes, 0, bytes.size()) == bytes.size(); }

// A line taken as the code page's text. Where that code page is UTF-8 its
// bidirectional and invisible characters are made visible, as they are in a
// line taken as UTF-8 before it becomes the code page (GBK has none of them).
void AppendCodePageText(std::string_view text, const platform::CodePage& cp, std::string& out) {
  if (cp.IsUtf8()) {
    out += EscapeInvisibleCharacters(text);
  } else {
    out.append(text);
  }
}

}  // namespace

ConsoleEncodingMode ParseConsoleEncodingMode(std::string_view value) {
  if (value == "UTF-8") return ConsoleEncodingMode::kUtf8;
  if (value == "ANSI") return ConsoleEncodingMode::kAnsi;
  return ConsoleEncodingMode::kAuto;
}

std::string_view ConsoleEncodingModeValue(ConsoleEncodingMode mode) {
  switch (mode) {
    case ConsoleEncodingMode::kUtf8:
      return "UTF-8";
    case ConsoleEncodingMode::kAnsi:
      return "ANSI";
    case ConsoleEncodingMode::kAuto:
      break;
  }
  return "auto";
}

ConsoleEncoding::ConsoleEncoding(const platform::CodePage& code_page) : code_page_(&code_page) {}

void ConsoleEncoding::SetModes(ConsoleEncodingMode output, ConsoleEncodingMode input) {
  output_.store(static_cast<int>(output));
  input_.store(static_cast<int>(input));
}

std::string ConsoleEncoding::EncodeCommand(std::string_view text) const {
  const ConsoleEncodingMode mode = InputMode();
  const bool utf8 = mode == ConsoleEncodingMode::kUtf8 || (mode == ConsoleEncodingMode::kAuto && SeenUtf8Line());
  const platform::CodePage& cp = CodePage();
  if (!utf8 || cp.IsUtf8() || IsAscii(text)) return std::string(text);
  return cp.ToUtf8(text);
}

ConsoleDecoder::ConsoleDecoder(ConsoleEncoding& encoding) : encoding_(encoding) {}

void ConsoleDecoder::DecodeLine(std::string_view line, std::string& out) {
  const std::size_t first = FirstNonAscii(line, 0, line.size());
  if (first == line.size()) {
    // ASCII reads the same in every code page in use.
    out.append(line);
    return;
  }
  Decision d = line_decision_;
  bool valid = false;
  if (d == Decision::kNone) {
    switch (encoding_.OutputMode()) {
      case ConsoleEncodingMode::kUtf8:
        d = Decision::kUtf8;
        break;
      case ConsoleEncodingMode::kAnsi:
        d = Decision::kCodePage;
        break;
      case ConsoleEncodingMode::kAuto:
        valid = platform::IsValidUtf8(line.substr(first));
        d = valid ? Decision::kUtf8 : Decision::kCodePage;
        break;
    }
  }
  line_decision_ = d;
  const platform::CodePage& cp = encoding_.CodePage();
  if (d == Decision::kCodePage) {
    AppendCodePageText(line, cp, out);
    return;
  }
  encoding_.NoteUtf8Line();
  const std::string shown = EscapeInvisibleCharacters(line);
  if (!cp.IsUtf8()) {
    out += cp.FromUtf8(shown);
  } else if (valid) {
    out += shown;
  } else {
    out += platform::SanitizeUtf8(shown);
  }
}

void ConsoleDecoder::Feed(std::string_view bytes, std::string& out) {
  const std::size_t from = out.size();
  FeedLines(bytes, out);
  StripEscapes(out, from);
}

void ConsoleDecoder::StripEscapes(std::string& out, std::size_t from) {
  // Most output holds neither an ESC nor a "§": it is not copied again.
  if (!escapes_.HasHeld() && (out.size() == from || out.back() != ' ') && out.find('\x1b', from) == std::string::npos &&
      out.find("\xc2\xa7", from) == std::string::npos && out.find("\xa1\xec", from) == std::string::npos) {
    return;
  }
  const std::string text = out.substr(from);
  out.resize(from);
  escapes_.Strip(text, encoding_.CodePage(), out);
}

void ConsoleDecoder::FeedLines(std::string_view bytes, std::string& out) {
  std::size_t start = 0;
  if (!pending_.empty()) {
    const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
    if (!nl) {
      pending_.append(bytes);
      if (pending_.size() > kMaxPendingLine) LetOut(false, out);
      return;
    }
    start = static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
    pending_.append(bytes.substr(0, start));
    DecodeLine(pending_, out);
    pending_.clear();
    line_decision_ = Decision::kNone;
  }
  // Whole lines from here to the last line end; runs of ASCII lines go out
  // in one piece.
  std::size_t end = bytes.size();
  while (end > start && bytes[end - 1] != '\n') --end;
  while (start < end) {
    const std::size_t hit = FirstNonAscii(bytes, start, end);
    if (hit == end) {
      out.append(bytes.substr(start, end - start));
      break;
    }
    std::size_t line_start = hit;
    while (line_start > start && bytes[line_start - 1] != '\n') --line_start;
    const std::size_t line_end =
        static_cast<std::size_t>(static_cast<const char*>(std::memchr(bytes.data() + hit, '\n', end - hit)) -
                                 bytes.data()) +
        1;
    out.append(bytes.substr(start, line_start - start));
    DecodeLine(bytes.substr(line_start, line_end - line_start), out);
    line_decision_ = Decision::kNone;
    start = line_end;
  }
  pending_.append(bytes.substr(end));
  if (pending_.size() > kMaxPendingLine) LetOut(false, out);
}

std::string ConsoleDecoder::Feed(std::string_view bytes) {
  std::string out;
  Feed(bytes, out);
  return out;
}

void ConsoleDecoder::LetOut(bool all, std::string& out) {
  if (pending_.empty()) return;
  const platform::CodePage& cp = encoding_.CodePage();
  std::size_t cut = pending_.size();
  if (!IsAscii(pending_)) {
    // The decision is made on the whole characters there are.
    const std::size_t utf8_whole = WholeCharactersPrefix(pending_, true);
    Decision d = line_decision_;
    if (d == Decision::kNone) {
      switch (encoding_.OutputMode()) {
        case ConsoleEncodingMode::kUtf8:
          d = Decision::kUtf8;
          break;
        case ConsoleEncodingMode::kAnsi:
          d = Decision::kCodePage;
          break;
        case ConsoleEncodingMode::kAuto:
          d = platform::IsValidUtf8(std::string_view(pending_).substr(0, utf8_whole)) ? Decision::kUtf8
                                                                                      : Decision::kCodePage;
          break;
      }
    }
    cut = d == Decision::kUtf8 ? utf8_whole : cp.WholePrefix(pending_);
    line_decision_ = d;
    if (d == Decision::kUtf8) {
      encoding_.NoteUtf8Line();
      const std::string part =
          EscapeInvisibleCharacters(std::string_view(pending_).substr(0, all ? pending_.size() : cut));
      out += cp.IsUtf8() ? platform::SanitizeUtf8(part) : cp.FromUtf8(part);
      cut = all ? pending_.size() : cut;
    } else {
      AppendCodePageText(std::string_view(pending_).substr(0, cut), cp, out);
      if (all && cut < pending_.size()) {
        out += '?';
        cut = pending_.size();
      }
    }
  } else {
    out.append(pending_);
  }
  pending_.erase(0, cut);
}

std::string ConsoleDecoder::Flush() {
  std::string out;
  LetOut(false, out);
  StripEscapes(out, 0);
  return out;
}

std::string ConsoleDecoder::Finish() {
  std::string out;
  LetOut(true, out);
  StripEscapes(out, 0);
  escapes_.Finish(out);
  line_decision_ = Decision::kNone;
  return out;
}

}  // namespace vestrant
