#include "server/console_escapes.h"

#include <cstring>

namespace vestrant {

namespace {

constexpr char kEsc = '\x1b';

bool IsFormattingCode(char c) {
  if (c >= '0' && c <= '9') return true;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return (c >= 'a' && c <= 'f') || (c >= 'k' && c <= 'o') || c == 'r' || c == 'x';
}

enum class Scan { kWhole, kCut, kNone };

// The length of the ESC sequence at `s[0]`, or whether it is cut by the end
// of `s` or is no sequence (a lone ESC).
Scan ScanEscape(std::string_view s, std::size_t& length, bool& to_column_one) {
  to_column_one = false;
  if (s.size() < 2) return Scan::kCut;
  const unsigned char second = static_cast<unsigned char>(s[1]);
  if (second == '[') {
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) ++i;  // parameters
    const std::size_t params_end = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) ++i;  // intermediates
    if (i == s.size()) return Scan::kCut;
    if (s[i] < 0x40 || s[i] > 0x7e) return Scan::kNone;
    const std::string_view params = s.substr(2, params_end - 2);
    to_column_one = s[i] == 'G' && params_end == i && (params.empty() || params == "1" || params == "0");
    length = i + 1;
    return Scan::kWhole;
  }
  if (second == ']') {
    for (std::size_t i = 2; i < s.size(); ++i) {
      if (s[i] == '\a') {
        length = i + 1;
        return Scan::kWhole;
      }
      if (s[i] == kEsc) {
        if (i + 1 == s.size()) return Scan::kCut;
        length = s[i + 1] == '\\' ? i + 2 : i;
        return Scan::kWhole;
      }
      if (s[i] == '\n' || s[i] == '\r') {
        // Left open: it ends with its line, whose end stays.
        length = i;
        return Scan::kWhole;
      }
    }
    return Scan::kCut;
  }
  // ESC, intermediates, a final byte: "ESC ( B", "ESC 7", "ESC =".
  std::size_t i = 1;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) ++i;
  if (i == s.size()) return Scan::kCut;
  if (s[i] < 0x30 || s[i] > 0x7e) return Scan::kNone;
  length = i + 1;
  return Scan::kWhole;
}

// The length of the character at `s[i]` in a double-byte code page (GBK, and
// GB18030's four-byte forms). A lead byte without its trail bytes is one
// byte: a line end after it must not be taken into the character, or where
// a line starts would depend on how the output was cut into reads.
std::size_t DoubleByteLength(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x81 || c == 0xff || i + 1 >= s.size()) return 1;
  const unsigned char t = static_cast<unsigned char>(s[i + 1]);
  if (t >= 0x40 && t <= 0xfe && t != 0x7f) return 2;
  if (t >= 0x30 && t <= 0x39 && i + 3 < s.size()) {
    const unsigned char t2 = static_cast<unsigned char>(s[i + 2]), t3 = static_cast<unsigned char>(s[i + 3]);
    if (t2 >= 0x81 && t2 <= 0xfe && t3 >= 0x30 && t3 <= 0x39) return 4;
  }
  return 1;
}

}  // namespace

void EscapeStripper::Strip(std::string_view text, const platform::CodePage& code_page, std::string& out) {
  if (section_for_ != &code_page) {
    section_for_ = &code_page;
    section_ = code_page.FromUtf8("\xc2\xa7");
  }
  const bool utf8 = code_page.IsUtf8();
  const char section_lead = section_.empty() ? kEsc : section_[0];
  if (held_.empty() && (text.empty() || text.back() != ' ') && !std::memchr(text.data(), kEsc, text.size()) &&
      !std::memchr(text.data(), section_lead, text.size())) {
    out.append(text);
    return;
  }
  std::string joined;
  if (!held_.empty()) {
    joined = std::move(held_);
    held_.clear();
    joined.append(text);
    text = joined;
  }
  // Where the current line starts in what this piece put out, for a move to
  // the first column.
  std::size_t line_start = out.size();
  std::size_t i = 0;
  std::size_t copied = 0;  // text[copied, i) is still to go out
  auto flush = [&] { out.append(text.substr(copied, i - copied)); };
  // Taking a sequence out must not join the bytes on either side of it into
  // a character neither had (a cut lead byte and what follows, which could
  // be an invisible one): the cut character becomes "?".
  bool single_lead = false;  // double-byte: the last byte out is a lead without its trail
  auto mend_cut = [&] {
    if (utf8) {
      std::size_t k = out.size();
      while (k > 0 && out.size() - k < 3 && (static_cast<unsigned char>(out[k - 1]) & 0xC0) == 0x80) --k;
      if (k == 0) return;
      const unsigned char lead = static_cast<unsigned char>(out[k - 1]);
      if (lead < 0xC0) return;
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (out.size() - (k - 1) < need) out.replace(k - 1, std::string::npos, "?");
    } else if (single_lead && !out.empty()) {
      out.back() = '?';
    }
    single_lead = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == kEsc) {
      std::size_t length = 0;
      bool to_column_one = false;
      Scan scan = ScanEscape(text.substr(i), length, to_column_one);
      if (scan == Scan::kCut && text.size() - i > kMaxSequence) scan = Scan::kNone;
      if (scan == Scan::kCut) break;
      flush();
      mend_cut();
      if (scan == Scan::kNone) {
        copied = ++i;
        continue;
      }
      if (to_column_one) out.resize(line_start);
      i += length;
      copied = i;
      continue;
    }
    if (!section_.empty() && c == section_lead && text.compare(i, section_.size(), section_) == 0) {
      if (i + section_.size() == text.size()) break;  // its code is still to come
      if (IsFormattingCode(text[i + section_.size()])) {
        flush();
        mend_cut();
        i += section_.size() + 1;
        copied = i;
        continue;
      }
    }
    if (c == '\n') {
      ++i;
      single_lead = false;
      flush();
      copied = i;
      line_start = out.size();
      continue;
    }
    const std::size_t step = utf8 ? 1 : DoubleByteLength(text, i);
    single_lead = step == 1 && !utf8 && static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) != 0xFF;
    i += step;
  }
  if (i > text.size()) i = text.size();
  flush();
  // The spaces that end an unfinished line wait as well: a prompt's ("> ")
  // go with it when the next piece moves to the first column.
  std::size_t spaces = out.size();
  while (spaces > line_start && out[spaces - 1] == ' ') --spaces;
  held_.assign(out, spaces, std::string::npos);
  out.resize(spaces);
  held_.append(text.substr(i));
}

void EscapeStripper::Finish(std::string& out) {
  out.append(held_, 0, held_.find(kEsc));
  held_.clear();
}

}  // namespace vestrant
