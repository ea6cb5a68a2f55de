// INI access on arbitrary files. What must hold: reading never fails; a
// write that is accepted reads back as the value written and changes no
// other key; a refused write leaves the file as it was; the file on disk is
// exactly the text the in-memory write gives.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/ini.h"
#include "fuzz_support.h"
#include "platform/fs.h"
#include "platform/ini_file.h"

namespace {

using namespace vestrant;

struct Name {
  std::string section;
  std::string key;
};

// Section and key names a reader could ask for in `text`, taken from its
// lines: the probes for "nothing else changed".
std::vector<Name> NamesIn(std::string_view text) {
  std::vector<Name> names;
  std::string section;
  for (const std::string& raw : Split(text, "\n")) {
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (!line.empty() && line.front() == '[') {
      std::size_t close = line.rfind(']');
      if (close != std::string_view::npos && close > 0) {
        section = std::string(TrimBlanks(line.substr(1, close - 1)));
        names.push_back({section, ""});
        continue;
      }
    }
    std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) names.push_back({section, std::string(TrimBlanks(line.substr(0, eq)))});
    if (names.size() >= 48) break;
  }
  return names;
}

// What a reader gets for a stored value: blanks around it dropped and one
// pair of enclosing quotes removed.
std::string AsRead(std::string_view value) {
  std::string_view v = TrimBlanks(value);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoreCaseAscii(TrimBlanks(a), TrimBlanks(b)); }

constexpr std::string_view kMissing = "\x01missing\x01";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // The write: names either picked from the file's own lines or taken raw.
  const std::uint8_t how = in.ByteFromEnd();
  std::string value = in.BytesFromEnd(how % 24);
  std::string raw_section = in.BytesFromEnd((how / 24) % 6);
  std::string raw_key = in.BytesFromEnd(in.ByteFromEnd() % 8);
  const std::string text = in.Rest();

  const std::vector<Name> names = NamesIn(text);
  std::string section = raw_section;
  std::string key = raw_key;
  if (!names.empty() && (how & 1)) {
    const Name& n = names[raw_key.size() % names.size()];
    section = n.section;
    if (!n.key.empty()) key = n.key;
  }

  fuzz::Trace("section", section);
  fuzz::Trace("key", key);
  fuzz::Trace("value", value);

  // Reads of every probe, before.
  std::vector<std::string> before;
  for (const Name& n : names) before.push_back(ini::GetValue(text, n.section, n.key, kMissing));

  const bool storable = ini::IsStorableSection(section) && ini::IsStorableKey(key) && ini::IsStorableValue(value);
  std::string after = text;
  if (storable) {
    after = ini::SetValue(text, section, key, value, "\n");
    FUZZ_CHECK(ini::GetValue(after, section, key, kMissing) == AsRead(value));
    // Writing the same again changes nothing more.
    FUZZ_CHECK(ini::SetValue(after, section, key, value, "\n") == after);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const Name& n = names[i];
      if (SameName(n.section, section) && SameName(n.key, key)) continue;
      const std::string now = ini::GetValue(after, n.section, n.key, kMissing);
      // A CR that ends the file becomes a line end once a line follows it.
      if (EndsWith(text, "\r") && EndsWith(before[i], "\r") &&
          AsRead(std::string_view(before[i]).substr(0, before[i].size() - 1)) == now) {
        continue;
      }
      FUZZ_CHECK(now == before[i]);
    }
  }

  // The same on a file.
  const std::string path = fuzz::ScratchDir() + "/settings.ini";
  FUZZ_CHECK(platform::WriteFileAtomic(path, text));
  IniFile file(path);
  if (!names.empty()) FUZZ_CHECK(file.Read(names[0].section, names[0].key, kMissing) == before[0]);
  FUZZ_CHECK(file.Write(section, key, value) == storable);
  std::string on_disk;
  FUZZ_CHECK(platform::ReadWholeFile(path, on_disk));
  FUZZ_CHECK(on_disk == after);
  return 0;
}
