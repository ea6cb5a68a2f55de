#pragma once
// Profile-string access to one INI file on disk, over the INI text rules of
// base/ini.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini.h"

namespace vestrant {

// One INI file on disk. Every call goes to the file: nothing is cached.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  bool Exists() const;
  std::string Read(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // False, with the file untouched, when a name or the value cannot be stored
  // (see ini::IsStorable*) or the file cannot be written. The file is replaced
  // atomically.
  bool Write(std::string_view section, std::string_view key, std::string_view value) const;

  struct Entry {
    std::string_view section, key, value;
  };
  // All the entries in one atomic replace of the file, in order: afterwards
  // the file holds every one of them or, on any failure or any entry that
  // cannot be stored, is as it was.
  bool WriteAll(const std::vector<Entry>& entries) const;
  // The keys of the entries (their values unused) taken out in one atomic
  // replace of the file, or nothing changed. A missing file stays missing.
  bool RemoveKeys(const std::vector<Entry>& keys) const;
  bool Remove() const;

  // The file read once, for many reads and writes in memory; none when it
  // is missing or cannot be read. `text`, when given, gets the bytes read.
  std::optional<ini::Document> Load(std::string* text = nullptr) const;
  // The file replaced by the document, atomically as Write does.
  bool Save(const ini::Document& document) const;

 private:
  std::string path_;
};

}  // namespace vestrant
