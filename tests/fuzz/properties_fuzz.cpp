// server.properties with arbitrary content. What must hold: a load gives the
// file's bytes; a set value reads back; a set changes one value (or adds one
// line) and no other byte; a value or key with a line break is refused with
// the text untouched; a save writes exactly the text.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "fuzz_support.h"
#include "platform/fs.h"
#include "platform/run_dir.h"
#include "properties/properties_file.h"

namespace {

using namespace vestrant;

// The keys the file-configuration page reads and writes.
constexpr std::string_view kPageKeys[] = {"allow-nether", "server-port",  "allow-flight", "level-seed",
                                          "max-build-height", "spawn-npcs", "white-list", "spawn-animals",
                                          "hardcore",     "online-mode",  "pvp",          "difficulty",
                                          "gamemode",     "max-players",  "spawn-monsters"};

// The keys that begin the lines of `text`.
std::vector<std::string> LineKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (const std::string& line : Split(text, "\n")) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) keys.push_back(line.substr(0, eq));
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

  // Only one span changed: what precedes and what follows it are the old text.
  std::size_t head = 0;
  while (head < text.size() && head < after.size() && text[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < text.size() - head && tail < after.size() - head &&
         text[text.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const std::string_view old_span = std::string_view(text).substr(head, text.size() - head - tail);
  const std::string_view new_span = std::string_view(after).substr(head, after.size() - head - tail);
  // A lone CR belongs to a value; only "\n" ends a line.
  FUZZ_CHECK(old_span.find('\n') == std::string_view::npos);
  const std::string needle = key + "=";
  if (StartsWith(text, needle) || Contains(text, "\n" + needle)) {
    FUZZ_CHECK(new_span.find('\n') == std::string_view::npos);
  } else {
    FUZZ_CHECK(StartsWith(after, text));  // a new last line
  }

  // Other settings keep their values. A key holding "=" shares its line with
  // a shorter key, so those pairs are left out. A CR that ends the file ends
  // its last line for the server; once a line follows, it does so for the
  // manager too, so that value may lose it.
  if (!Contains(key, "=")) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key || Contains(keys[i], "=")) continue;
      const std::string now = props.GetPropertyValue(keys[i]);
      if (EndsWith(text, "\r") && before[i] == now + "\r") continue;
      FUZZ_CHECK(now == before[i]);
    }
  }

  if (props.SaveProperties() == PropertiesSave::kSaved) {
    std::string on_disk;
    FUZZ_CHECK(platform::ReadWholeFile(props.Path(), on_disk));
    FUZZ_CHECK(on_disk == after);
  }
  return 0;
}
