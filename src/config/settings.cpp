/*
 * Stores settings in an INI file and the custom launch line in a text file, and maps box rows to
 * setting texts. Reads and writes go through to the files, while the launch record is a copy in
 * memory: a write leaves it stale until LoadLaunchConfig runs. The reset and the list of fields it
 * names both select by launch_field from setting::kAll.
 */
#include "config/settings.h"

#include <algorithm>
#include <iterator>

#include "platform/fs.h"

namespace vestrant {

// The match is exact, case included: "UTF-8" gives 1, "utf-8" falls back to 0.
int EncodingChoiceIndex(std::string_view value) {
  for (int i = 0; i < static_cast<int>(std::size(kEncodingChoices)); ++i) {
    if (kEncodingChoices[i] == value) return i;
  }
  return 0;
}

std::string_view EncodingChoiceValue(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kEncodingChoices))) return cfg::kEncodingAuto;
  return kEncodingChoices[index];
}

int MailTlsChoiceIndex(std::string_view value) {
  for (int i = 0; i < static_cast<int>(std::size(kMailTlsChoices)); ++i) {
    if (kMailTlsChoices[i] == value) return i;
  }
  return 0;
}

std::string_view MailTlsChoiceValue(int index) {
  // Rows 0 to 2 exist, so -1 and 3 both give "auto" instead of reading outside the array.
  if (index < 0 || index >= static_cast<int>(std::size(kMailTlsChoices))) return cfg::kMailTlsAuto;
  return kMailTlsChoices[index];
}

Settings::Settings(const RunDir& run_dir)
    : ini_(run_dir.File(cfg::kFile)), custom_args_path_(run_dir.File(cfg::kCustomArgsFile)) {}

std::string Settings::ReadSetting(std::string_view section, std::string_view key, std::string_view def) const {
  return ini_.Read(section, key, def);
}

bool Settings::WriteSetting(std::string_view section, std::string_view key, std::string_view value) const {
  return ini_.Write(section, key, value);
}

bool Settings::WriteSettings(const std::vector<IniFile::Entry>& entries) const { return ini_.WriteAll(entries); }

bool Settings::FileExists() const { return ini_.Exists(); }

void Settings::LoadLaunchConfig() {
  launch_.java = Read(setting::kJava);
  launch_.name = Read(setting::kName);
  launch_.xmx1 = Read(setting::kMaxMemory);
  launch_.xmx2 = Read(setting::kMinMemory);
}

std::string Settings::ReadCustomArgs() const {
  std::string text;
  // A failed read also gives empty text, so callers cannot tell it from an empty file.
  if (!platform::ReadRunDirFile(custom_args_path_, text, platform::kTextFileLimit)) return {};
  return text;
}

bool Settings::WriteCustomArgs(std::string_view text) const {
  return platform::WriteFileAtomic(custom_args_path_, text);
}

std::vector<std::string_view> LaunchFieldsReset() {
  std::vector<std::string_view> fields;
  for (const SettingKey* s : setting::kAll) {
    // kJava and kJavaPinned share one field, so eight keys yield seven names.
    if (!s->launch_field.empty() && std::find(fields.begin(), fields.end(), s->launch_field) == fields.end()) {
      fields.push_back(s->launch_field);
    }
  }
  return fields;
}

bool Settings::ResetSettings() {
  std::vector<IniFile::Entry> keys;
  for (const SettingKey* s : setting::kAll) {
    if (!s->launch_field.empty()) keys.push_back(s->With({}));
  }
  if (!ini_.RemoveKeys(keys)) return false;
  // The defaults come from the same fallbacks Read uses, so the record equals what
  // LoadLaunchConfig would now load.
  launch_ = LaunchConfig{};
  return true;
}

bool Settings::ResetCustomArgs() const { return platform::RemoveFile(custom_args_path_); }

}  // namespace vestrant
