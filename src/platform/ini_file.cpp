#include "platform/ini_file.h"

#include "platform/fs.h"

namespace vestrant {

bool IniFile::Exists() const { return platform::IsRegularFile(path_); }

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view def) const {
  std::string text;
  if (!platform::ReadWholeFile(path_, text)) return std::string(def);
  return ini::GetValue(text, section, key, def);
}

bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  if (!ini::IsStorableSection(section) || !ini::IsStorableKey(key) || !ini::IsStorableValue(value)) {
    return false;
  }
  std::string text;
  if (platform::PathExists(path_) && !platform::ReadWholeFile(path_, text)) return false;
  return platform::WriteFileAtomic(path_, ini::SetValue(text, section, key, value, platform::NativeLineEnd()));
}

bool IniFile::Remove() const { return platform::RemoveFile(path_); }

}  // namespace vestrant
