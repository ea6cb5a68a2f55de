#include "properties/properties_file.h"

#include "base/bytes.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "properties/java_properties.h"

namespace vestrant {

std::string UnescapePropertyValue(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\f')) ++i;
  std::string out;
  UnescapeProperty(raw.substr(i), out);
  return out;
}

std::optional<std::string> FindPropertyValue(std::string_view text, std::string_view key) {
  return LookupProperty(text, key);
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

std::string PropertiesFile::LineEnd() const { return std::string(PropertiesLineEnd(text_, platform::NativeLineEnd())); }

bool PropertiesFile::SetPropertyValue(std::string_view key, std::string_view value) {
  if (HasLineBreak(value) || HasLineBreak(key)) return false;
  const ParsedProperties parsed = ParseProperties(text_);
  if (const PropertyLine* line = parsed.Find(key)) {
    // Only the value's bytes (continuation lines included) change.
    std::size_t from = line->value_begin;
    std::string written = EscapePropertyValue(value);
    if (line->value.empty()) {
      // What follows the key is a separator at most, or nothing: a key
      // alone gets one, and a line that goes on into an empty one ("k\")
      // gets its separator in place of the backslash.
      const std::string_view after(text_.data() + line->key_end, line->line_end - line->key_end);
      if (after.empty() || after.find('\\') != std::string_view::npos) {
        from = line->key_end;
        written = "=" + written;
      }
    }
    text_.replace(from, line->line_end - from, written);
    return true;
  }
  const std::string end = LineEnd();
  // A last line ending in an odd run of backslashes would go on into the
  // new one, line end or not; an empty line ends it where it ended before.
  std::string_view last(text_);
  if (EndsWith(last, "\r\n")) {
    last.remove_suffix(2);
  } else if (!last.empty() && (last.back() == '\n' || last.back() == '\r')) {
    last.remove_suffix(1);
  }
  std::size_t run = 0;
  while (run < last.size() && last[last.size() - 1 - run] == '\\') ++run;
  const bool dangling = run % 2 == 1;
  // A lone backslash at the very end is a line of its own (an empty key);
  // continued into a line holding "=" it stays that.
  const bool lone = dangling && !parsed.lines.empty() && parsed.lines.back().line_end == last.size() &&
                    parsed.lines.back().line_begin + 1 == last.size();
  // The text's own last line end, so that "\r" and a new "\n" do not merge.
  const std::string own_end = last.size() == text_.size() ? end : text_.substr(last.size());
  if (last.size() == text_.size() && !text_.empty()) text_ += end;
  if (dangling) text_ += (lone ? "=" : "") + own_end;
  text_.append(EscapePropertyKey(key)).append("=").append(EscapePropertyValue(value)).append(end);
  return true;
}

PropertiesSave PropertiesFile::SaveProperties() {
  if (!platform::WriteFileAtomic(path_, text_)) return PropertiesSave::kWriteFailed;
  return Exists() ? PropertiesSave::kSaved : PropertiesSave::kGenerated;
}

}  // namespace vestrant
