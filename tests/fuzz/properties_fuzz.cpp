// server.properties with arbitrary content. What must hold: a load gives the
// file's bytes; a set value reads back as the server reads it; a set changes
// one span of bytes (or adds lines at the end) and no other key's value; a
// value or key with a line break is refused with the text untouched; a save
// writes exactly the text.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "fuzz_support.h"
#include "platform/fs.h"
#include "platform/run_dir.h"
#include "properties/java_properties.h"
#include "properties/properties_file.h"

namespace {

using namespace vestrant;

// The keys the file-configuration page reads and writes.
constexpr std::string_view kPageKeys[] = {"allow-nether",     "server-port", "allow-flight",  "level-seed",
                                          "max-build-height", "spawn-npcs",  "white-list",    "spawn-animals",
                                          "hardcore",         "online-mode", "pvp",           "difficulty",
                                          "gamemode",         "max-players", "spawn-monsters"};

// The keys of `text`, as the server reads them.
std::vector<std::string> LineKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (const PropertyLine& line : ParseProperties(text).lines) {
    keys.push_back(line.key);
    if (keys.size() >= 48) break;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t how = in.ByteFromEnd();
  const std::string value = in.BytesFromEnd(how % 16);
  const std::uint8_t pick = in.ByteFromEnd();
  const std::string raw_key = (how & 0x80) ? in.BytesFromEnd(pick % 12) : std::string();
  const std::string text = in.Rest();

  const std::string dir = fuzz::ScratchDir() + "/props";
  platform::MakeDirectory(dir);
  RunDir run_dir(dir);
  PropertiesFile props(run_dir);
  FUZZ_CHECK(platform::WriteFileAtomic(props.Path(), text));
  FUZZ_CHECK(props.LoadProperties() == PropertiesLoad::kLoaded);
  FUZZ_CHECK(props.Text() == text);

  const std::vector<std::string> keys = LineKeys(text);
  std::string key;
  if (how & 0x80) {
    key = raw_key;
  } else if ((how & 0x40) && !keys.empty()) {
    key = keys[pick % keys.size()];
  } else {
    key = std::string(kPageKeys[pick % std::size(kPageKeys)]);
  }

  fuzz::Trace("key", key);
  fuzz::Trace("value", value);

  std::vector<std::string> before;
  for (const std::string& k : keys) before.push_back(props.GetPropertyValue(k));

  const bool ok = props.SetPropertyValue(key, value);
  const std::string& after = props.Text();
  if (HasLineBreak(key) || HasLineBreak(value)) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(after == text);
    return 0;
  }
  FUZZ_CHECK(ok);
  FUZZ_CHECK(props.GetPropertyValue(key) == value);

  // A key the text lacks comes in new lines at its end.
  if (!FindPropertyValue(text, key)) FUZZ_CHECK(StartsWith(after, text));

  // Other settings keep their values.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) continue;
    FUZZ_CHECK(props.GetPropertyValue(keys[i]) == before[i]);
  }

  if (props.SaveProperties() == PropertiesSave::kSaved) {
    std::string on_disk;
    FUZZ_CHECK(platform::ReadWholeFile(props.Path(), on_disk));
    FUZZ_CHECK(on_disk == after);
  }
  return 0;
}
