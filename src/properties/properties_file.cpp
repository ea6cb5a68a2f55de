#include "properties/properties_file.h"

#include "base/bytes.h"
#include "platform/file_io.h"
#include "platform/fs.h"

namespace vestrant {

namespace {
struct Span {
  std::size_t start = std::string::npos;  // npos: the text lacks "key="
  std::size_t length = 0;
};

// The value of the first line starting with "key=", ending before the next
// "\r\n" or "\n". Only a line start counts: "gamemode=" inside
// "force-gamemode=" belongs to another setting.
Span FindValue(std::string_view text, std::string_view key) {
  std::string needle(key);
  needle += '=';
  std::size_t at = text.find(needle);
  while (at != std::string::npos && at > 0 && text[at - 1] != '\n') at = text.find(needle, at + 1);
  if (at == std::string::npos) return {};
  std::size_t start = at + needle.size();
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) {
    end = text.size();
  } else if (end > start && text[end - 1] == '\r') {
    --end;
  }
  return {start, end - start};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UnescapePropertyValue(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\f')) ++i;
  std::string out;
  std::u16string units;  // \uXXXX escapes, converted together (surrogate pairs)
  auto flush = [&] {
    if (!units.empty()) out += platform::NarrowFromUtf16(units);
    units.clear();
  };
  for (; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\' || i + 1 >= raw.size()) {
      flush();
      out.push_back(c);
      continue;
    }
    char e = raw[++i];
    if (e == 'u' && i + 4 < raw.size()) {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 1; ok && k <= 4; ++k) {
        const int d = HexDigit(raw[i + k]);
        ok = d >= 0;
        v = v * 16 + d;
      }
      if (ok) {
        units.push_back(static_cast<char16_t>(v));
        i += 4;
        continue;
      }
    }
    flush();
    switch (e) {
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
        out.push_back(e);
    }
  }
  flush();
  return out;
}

std::optional<std::string> FindPropertyValue(std::string_view text, std::string_view key) {
  Span s = FindValue(text, key);
  if (s.start == std::string::npos) return std::nullopt;
  return std::string(text.substr(s.start, s.length));
}

std::string PropertyValueIn(std::string_view text, std::string_view key) {
  return FindPropertyValue(text, key).value_or(std::string());
}

std::string ReadPropertyValue(const RunDir& run_dir, std::string_view key) {
  std::string text;
  if (!platform::ReadRunDirFile(run_dir.File(kPropertiesFileName), text, platform::kTextFileLimit)) return {};
  return PropertyValueIn(text, key);
}

PropertiesFile::PropertiesFile(const RunDir& run_dir) : path_(run_dir.File(kPropertiesFileName)) {}

bool PropertiesFile::Exists() const { return platform::IsRegularFile(path_); }

PropertiesLoad PropertiesFile::LoadProperties() {
  if (!Exists()) return PropertiesLoad::kMissing;
  std::string bytes;
  if (!platform::ReadRunDirFile(path_, bytes, platform::kTextFileLimit)) return PropertiesLoad::kReadFailed;
  text_ = std::move(bytes);
  return PropertiesLoad::kLoaded;
}


std::string PropertiesFile::GetPropertyValue(std::string_view key) const { return PropertyValueIn(text_, key); }

std::string PropertiesFile::LineEnd() const {
  std::size_t nl = text_.find('\n');
  if (nl == std::string::npos) return std::string(platform::NativeLineEnd());
  return nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool PropertiesFile::SetPropertyValue(std::string_view key, std::string_view value) {
  if (HasLineBreak(value) || HasLineBreak(key)) return false;
  Span s = FindValue(text_, key);
  if (s.start != std::string::npos) {
    text_.replace(s.start, s.length, value);
    return true;
  }
  const std::string end = LineEnd();
  if (!text_.empty() && !EndsWith(text_, "\n")) text_ += end;
  text_.append(key).append("=").append(value).append(end);
  return true;
}

PropertiesSave PropertiesFile::SaveProperties() {
  if (!platform::WriteFileAtomic(path_, text_)) return PropertiesSave::kWriteFailed;
  return Exists() ? PropertiesSave::kSaved : PropertiesSave::kGenerated;
}

}  // namespace vestrant
