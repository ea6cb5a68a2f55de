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

// Whether the bytes are well-formed in a Chinese code page: single bytes
// below 0x80 (and 0x80, the euro sign of CP936), pairs of a lead 0x81..0xFE
// and a trail 0x40..0x7E or 0x80..0xFE, and GB18030's four-byte forms.
bool IsWellFormedGbk(std::string_view b) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  for (std::size_t i = 0; i < b.size();) {
    const unsigned char c = at(i);
    if (c <= 0x80) {
      ++i;
      continue;
    }
    if (c == 0xFF || i + 1 >= b.size()) return false;
    const unsigned char t = at(i + 1);
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
      i += 2;
    } else if (t >= 0x30 && t <= 0x39 && i + 3 < b.size() && at(i + 2) >= 0x81 && at(i + 2) <= 0xFE &&
               at(i + 3) >= 0x30 && at(i + 3) <= 0x39) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// UTF-8 sequences of three or four bytes (Chinese, kana, full-width forms,
// emoji) in well-formed UTF-8. GBK text forms such sequences only by chance,
// and three of them in a line that is also valid UTF-8 almost never.
int LongUtf8Sequences(std::string_view b) {
  int n = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (static_cast<unsigned char>(b[i]) >= 0xE0) ++n;
  }
  return n;
}

constexpr int kLongSequencesForUtf8 = 3;

std::string EncodingName(RunEncoding e) { return e == RunEncoding::kUtf8 ? "UTF-8" : "系统默认(GBK)"; }

// The value of `-D<name>=` in the line, up to a blank or a quote.
std::string OptionValue(std::string_view line, std::string_view name) {
  const std::string marker = "-D" + std::string(name) + "=";
  const std::size_t at = line.find(marker);
  if (at == std::string_view::npos) return {};
  std::size_t end = at + marker.size();
  while (end < line.size() && line[end] != ' ' && line[end] != '"' && line[end] != '\'' && line[end] != '\t' &&
         line[end] != '\r' && line[end] != '\n') {
    ++end;
  }
  return std::string(line.substr(at + marker.size(), end - at - marker.size()));
}

RunEncoding CharsetEncoding(std::string value) {
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (value == "utf-8" || value == "utf8") return RunEncoding::kUtf8;
  if (value == "gbk" || value == "gb2312" || value == "gb18030" || value == "cp936" || value == "ms936" ||
      value == "x-mswin-936") {
    return RunEncoding::kCodePage;
  }
  return RunEncoding::kUnknown;
}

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

RunEncoding LaunchLineEncoding(std::string_view command_line, std::string* option) {
  for (std::string_view name : {"stdout.encoding", "sun.stdout.encoding", "file.encoding"}) {
    const std::string value = OptionValue(command_line, name);
    const RunEncoding e = CharsetEncoding(value);
    if (e == RunEncoding::kUnknown) continue;
    if (option) *option = "-D" + std::string(name) + "=" + value;
    return e;
  }
  return RunEncoding::kUnknown;
}

int JavaReleaseInStartupText(std::string_view text) {
  auto release_at = [&](std::size_t i) {
    std::size_t end = i;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '_')) {
      ++end;
    }
    const std::string_view version = text.substr(i, end - i);
    if (version.empty() || version.front() < '0' || version.front() > '9') return 0;
    // "1.8.0_392" and "17.0.9" alike.
    std::size_t dot = version.find('.');
    int major = 0;
    for (char c : version.substr(0, dot)) major = major < 1000 ? major * 10 + (c - '0') : major;
    if (major == 1 && dot != std::string_view::npos) {
      major = 0;
      for (std::size_t k = dot + 1; k < version.size() && version[k] >= '0' && version[k] <= '9'; ++k) {
        major = major * 10 + (version[k] - '0');
      }
    }
    return major >= 5 && major <= 99 ? major : 0;
  };
  // The server's own message starts its record ("...]: "); a player's
  // chat, which could say the same, does not.
  auto own = [&](std::size_t at) {
    return at == 0 || text[at - 1] == '\n' || (at >= 3 && text.substr(at - 3, 3) == "]: ");
  };
  constexpr std::string_view kPaper = "System Info: Java ";
  if (const std::size_t at = text.find(kPaper); at != std::string_view::npos && own(at)) {
    return release_at(at + kPaper.size());
  }
  constexpr std::string_view kForge = "Java is ";
  if (const std::size_t at = text.find(kForge); at != std::string_view::npos && own(at)) {
    constexpr std::string_view kVersion = ", version ";
    const std::size_t line_end = text.find('\n', at);
    const std::size_t v = text.find(kVersion, at);
    if (v != std::string_view::npos && v < line_end) return release_at(v + kVersion.size());
  }
  return 0;
}

ConsoleEncoding::ConsoleEncoding(const platform::CodePage& code_page) : code_page_(&code_page) {}

void ConsoleEncoding::ResetRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  run_ = RunEncoding::kUnknown;
  level_ = 0;
  notice_.clear();
}

void ConsoleEncoding::Note(RunEncoding e, int level, std::string why) {
  if (e == RunEncoding::kUnknown) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (level <= level_) return;
  const bool changed = e != run_;
  run_ = e;
  level_ = level;
  // Said only where "auto" has something to choose.
  if (!changed || OutputMode() != ConsoleEncodingMode::kAuto || CodePage().IsUtf8()) return;
  notice_ = "[开服器信息] 已判定服务器控制台编码为 " + EncodingName(e) + "（" + why + "）";
  if (InputMode() == ConsoleEncodingMode::kAuto) notice_ += "，命令将以此编码发送";
  notice_ += "。";
}

void ConsoleEncoding::NoteLaunch(std::string_view command_line, int java_release) {
  std::string option;
  if (const RunEncoding e = LaunchLineEncoding(command_line, &option); e != RunEncoding::kUnknown) {
    Note(e, 3, "启动参数 " + option);
    return;
  }
  NoteJavaRelease(java_release);
}

void ConsoleEncoding::NoteJavaRelease(int release) {
  if (release <= 0) return;
  // From Java 18 on the default charset is UTF-8.
  if (release >= 18) {
    Note(RunEncoding::kUtf8, 1, "Java " + std::to_string(release) + " 默认使用 UTF-8");
  } else {
    Note(RunEncoding::kCodePage, 1, "Java " + std::to_string(release) + " 默认使用系统编码");
  }
}

void ConsoleEncoding::NoteOutput(RunEncoding e) { Note(e, 2, "依据服务器的输出"); }

RunEncoding ConsoleEncoding::Run() const {
  // An output encoding the user set is what the run is in.
  switch (OutputMode()) {
    case ConsoleEncodingMode::kUtf8:
      return RunEncoding::kUtf8;
    case ConsoleEncodingMode::kAnsi:
      return RunEncoding::kCodePage;
    case ConsoleEncodingMode::kAuto:
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return run_;
}

bool ConsoleEncoding::Decided() const {
  if (OutputMode() != ConsoleEncodingMode::kAuto) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return level_ >= 2;
}

std::string ConsoleEncoding::TakeNotice() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out.swap(notice_);
  return out;
}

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

ConsoleDecoder::Decision ConsoleDecoder::AutoDecision(std::string_view utf8_part, std::string_view cp_part,
                                                      bool* sure) {
  const platform::CodePage& cp = encoding_.CodePage();
  const bool utf8 = platform::IsValidUtf8(utf8_part);
  const bool code_page = cp.IsUtf8() ? utf8 : IsWellFormedGbk(cp_part);
  // A line that cannot be one encoding is the other, whatever the run is in.
  if (!utf8) {
    if (code_page) encoding_.NoteOutput(RunEncoding::kCodePage);
    return Decision::kCodePage;
  }
  if (!code_page) {
    encoding_.NoteOutput(RunEncoding::kUtf8);
    return Decision::kUtf8;
  }
  if (!encoding_.Decided() && LongUtf8Sequences(utf8_part) >= kLongSequencesForUtf8) {
    encoding_.NoteOutput(RunEncoding::kUtf8);
    return Decision::kUtf8;
  }
  // Valid both ways: what the run is known in, else the code page.
  const RunEncoding run = encoding_.Run();
  if (sure) *sure = run != RunEncoding::kUnknown;
  return run == RunEncoding::kUtf8 ? Decision::kUtf8 : Decision::kCodePage;
}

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
        d = AutoDecision(line.substr(first), line.substr(first));
        break;
    }
  }
  line_decision_ = d;
  const platform::CodePage& cp = encoding_.CodePage();
  if (d == Decision::kCodePage) {
    AppendCodePageText(line, cp, out);
    return;
  }
  valid = platform::IsValidUtf8(line.substr(first));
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
    bool sure = true;
    if (d == Decision::kNone) {
      switch (encoding_.OutputMode()) {
        case ConsoleEncodingMode::kUtf8:
          d = Decision::kUtf8;
          break;
        case ConsoleEncodingMode::kAnsi:
          d = Decision::kCodePage;
          break;
        case ConsoleEncodingMode::kAuto:
          d = AutoDecision(std::string_view(pending_).substr(0, utf8_whole),
                           std::string_view(pending_).substr(0, cp.WholePrefix(pending_)), &sure);
          break;
      }
    }
    if (!sure && !all && pending_.size() <= kMaxPendingLine) {
      // Only the ASCII before them goes out; the line decides the rest.
      const std::size_t ascii = FirstNonAscii(pending_, 0, pending_.size());
      out.append(pending_, 0, ascii);
      pending_.erase(0, ascii);
      return;
    }
    cut = d == Decision::kUtf8 ? utf8_whole : cp.WholePrefix(pending_);
    line_decision_ = d;
    if (d == Decision::kUtf8) {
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
