/*
 * Reads and edits one INI file by loading its whole text, working on it in memory and replacing
 * the file through WriteFileAtomic. No state besides the path is kept between calls, and nothing
 * here locks the file, so a change made by others between the read and the replacement is
 * overwritten.
 */
#include "platform/ini_file.h"

#include "platform/fs.h"

namespace vestrant {

bool IniFile::Exists() const { return platform::IsRegularFile(path_); }

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view def) const {
  std::string text;
  // Any failed read gives the default, so callers cannot tell it from a missing file.
  if (!platform::ReadRunDirFile(path_, text, platform::kTextFileLimit)) return std::string(def);
  return ini::GetValue(text, section, key, def);
}

bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  return WriteAll({{section, key, value}});
}

bool IniFile::WriteAll(const std::vector<Entry>& entries) const {
  // Every entry is checked before the file is touched, so one bad entry stops the whole batch.
  for (const Entry& e : entries) {
    if (!ini::IsStorableSection(e.section) || !ini::IsStorableKey(e.key) || !ini::IsStorableValue(e.value)) {
      return false;
    }
  }
  std::string text;
  // What cannot be read is not replaced by a file that lacks it.
  platform::ReadFailure why = platform::ReadFailure::kNone;
  // A missing file is no obstacle: the write below then creates it.
  if (!platform::ReadRunDirFile(path_, text, platform::kTextFileLimit, &why) &&
      why != platform::ReadFailure::kNotFound) {
    return false;
  }
  // Each step works on the text the previous one returned, so entries take effect in order.
  for (const Entry& e : entries) text = ini::SetValue(text, e.section, e.key, e.value, platform::NativeLineEnd());
  return platform::WriteFileAtomic(path_, text);
}

bool IniFile::RemoveKeys(const std::vector<Entry>& keys) const {
  std::string text;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  if (!platform::ReadRunDirFile(path_, text, platform::kTextFileLimit, &why)) {
    // Without a file the keys are already gone, which is success; other read failures are not.
    return why == platform::ReadFailure::kNotFound;
  }
  ini::Document document(text, platform::NativeLineEnd());
  for (const Entry& e : keys) document.Remove(e.section, e.key);
  return platform::WriteFileAtomic(path_, document.Text());
}

std::optional<ini::Document> IniFile::Load(std::string* text) const {
  std::string bytes;
  if (!platform::ReadRunDirFile(path_, bytes, platform::kTextFileLimit)) return std::nullopt;
  // Must be built before the bytes are moved out to the caller below.
  ini::Document document(bytes, platform::NativeLineEnd());
  if (text) *text = std::move(bytes);
  return document;
}

bool IniFile::Save(const ini::Document& document) const { return platform::WriteFileAtomic(path_, document.Text()); }

bool IniFile::Remove() const { return platform::RemoveFile(path_); }

}  // namespace vestrant
