#include "server/command_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vestrant {
namespace {

// Walks the history with a string of keys: 'u' Up, 'd' Down; what the box
// shows after each key ("-" where the key changes nothing).
std::vector<std::string> Walk(CommandHistory& h, const std::string& keys) {
  std::vector<std::string> shown;
  for (char k : keys) {
    std::optional<std::string> t = k == 'u' ? h.Older() : h.Newer();
    shown.push_back(t ? *t : "-");
  }
  return shown;
}

TEST(CommandHistoryTest, UpAndDownWalkTheTypedCommands) {
  struct Case {
    std::vector<std::string> typed;
    std::string keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{}, "ud", {"-", "-"}},
      {{"list"}, "uuddu", {"list", "list", "", "-", "list"}},
      {{"a", "b", "c"}, "uuuudd", {"c", "b", "a", "a", "b", "c"}},
      {{"a", "b", "c"}, "uudd", {"c", "b", "c", ""}},
      // The same command twice in a row is one step; empty lines are none.
      {{"a", "a", "", "b", "b"}, "uuu", {"b", "a", "a"}},
  };
  for (const Case& c : cases) {
    CommandHistory h;
    for (const std::string& t : c.typed) h.Add(t);
    EXPECT_EQ(Walk(h, c.keys), c.shown) << c.keys;
  }
}

TEST(CommandHistoryTest, KeepsTheNewestHundredAndRestartsBelowTheNewest) {
  CommandHistory h;
  for (int i = 0; i < 150; ++i) h.Add("say " + std::to_string(i));
  EXPECT_EQ(h.Size(), CommandHistory::kLimit);
  std::string oldest;
  for (int i = 0; i < 200; ++i) oldest = *h.Older();
  EXPECT_EQ(oldest, "say 50");
  h.Add("list");  // a new command: the next Up shows it
  EXPECT_EQ(*h.Older(), "list");
  EXPECT_EQ(*h.Older(), "say 149");
}

}  // namespace
}  // namespace vestrant
