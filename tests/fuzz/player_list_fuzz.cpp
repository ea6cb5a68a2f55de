// The player-list file with arbitrary content. What must hold: every name
// listed is one the player actions can send safely ("kick " + name is one
// command line of two words, with no target selector, quote or backslash);
// names come in file order and are pieces of the file; valid names written
// the way the plugin writes them read back the same.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "players/player_list.h"
#include "server/console_process.h"

namespace {

using namespace vestrant;

constexpr std::string_view kSeparator = "||||";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = ParsePlayerList(text);

  // In file order, each a whole piece of the file (never the remainder after the last separator).
  const std::vector<std::string> pieces = Split(text, kSeparator);
  std::size_t next = 0;
  for (const std::string& name : names) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(!Contains(name, kSeparator));
    const std::string command = "kick " + name;
    FUZZ_CHECK(IsSingleCommandLine(command));
    FUZZ_CHECK(Split(command, " ").size() == 2);
    FUZZ_CHECK(IsValidPlayerName(name));
    if (platform::NarrowIsUtf8()) FUZZ_CHECK(name.find_first_of("@\"'\\") == std::string::npos);
    while (next + 1 < pieces.size() && pieces[next] != name) ++next;
    FUZZ_CHECK(next + 1 < pieces.size());
    ++next;
  }

  // Names as the plugin writes them: the words of the input, each followed by
  // the separator. A name holding "|" would run into it, so "|" is left out.
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else if (ch != '|') {
      word.push_back(ch);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  std::string file;
  std::vector<std::string> valid;
  for (const std::string& w : words) {
    file += w + std::string(kSeparator);
    if (IsValidPlayerName(w)) valid.push_back(w);
  }
  FUZZ_CHECK(ParsePlayerList(file) == valid);
  return 0;
}
