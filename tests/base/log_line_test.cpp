// The server's own log lines, in each server family's prefix, told from chat
// and from lines that only look like them.
#include "base/log_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vestrant {
namespace {

TEST(LogLineTest, MessageAfterEachPrefix) {
  struct Case {
    const char* line;
    // Empty optional when the line has no log prefix; a prefix with nothing after it gives an
    // empty string instead.
    std::optional<std::string> message;
  };
  // Prompt marks before the stamp are skipped, but leading blanks without one are not. The message
  // starts after the first end of the prefix, so "a]: b" stays whole, and a trailing LF or CR LF
  // is dropped. Both a full time and an upper-case level are needed, and a form with the level in
  // its own brackets also needs a date.
  for (const Case& c : {
           Case{"[12:34:56] [Server thread/INFO]: Done (3.1s)!\n", "Done (3.1s)!"},
           Case{"[12:34:56] [Netty Epoll Server IO #1/WARN]: x\r\n", "x"},
           Case{"[12:34:56] [Server thread/INFO] [minecraft/DedicatedServer]: Done (1s)!", "Done (1s)!"},
           Case{"[12:34:56 INFO]: Done (1s)!", "Done (1s)!"},
           Case{"[12:34:56 WARN]: ", ""},
           Case{"2026-12-31 12:34:56 [INFO] Done (1s)!", "Done (1s)!"},
           Case{"December 31st 2026, 16:25:16 [INFO]: Server listening", "Server listening"},
           Case{"May 2nd 2027, 01:02:03 [ERROR]: x", "x"},
           Case{">[12:34:56 INFO]: x", "x"},
           Case{"> [12:34:56 INFO]: x", "x"},
           Case{">>[12:34:56 INFO]: a]: b", "a]: b"},
           // Not a log prefix.
           Case{"Done (1s)!", std::nullopt},
           Case{"[12:34:56] Done", std::nullopt},
           Case{"[12:34:56] [main]: no level", std::nullopt},
           Case{"[12:34 INFO]: short time", std::nullopt},
           Case{"[12:34:56 info]: lower case level", std::nullopt},
           Case{"12:34:56 [INFO] no date", std::nullopt},
           Case{"Smarch 1st 2026, 16:25:16 [INFO]: x", std::nullopt},
           Case{"  [12:34:56 INFO]: indented", std::nullopt},
           Case{"<Steve> [12:34:56 INFO]: Done", std::nullopt},
       }) {
    EXPECT_EQ(LogMessage(c.line), c.message) << c.line;
  }
}

// One word in brackets before the text is taken for a speaker, so "[Steve] hi" is chat, while
// "[Plugin Name] enabled" has a blank in the brackets and is not. A single star and a blank mark
// an emote; "****" does not.
TEST(LogLineTest, ChatIsNoServerMessage) {
  struct Case {
    const char* message;
    bool chat;
  };
  for (const Case& c : {
           Case{"<Steve> Done (1s)!", true},
           Case{"[Not Secure] <Steve> hi", true},
           Case{"[Server] hi", true},
           Case{"[Rcon] hi", true},
           Case{"[@] hi", true},
           Case{"[Steve] hi", true},
           Case{"* Steve waves", true},
           Case{"[Steve: Saved the game]", true},
           Case{"Done (1s)!", false},
           Case{"Steve joined the game", false},
           Case{"Steve issued server command: /say x", false},
           Case{"[Plugin Name] enabled", false},
           Case{"**** FAILED TO BIND TO PORT!", false},
       }) {
    EXPECT_EQ(IsChatMessage(c.message), c.chat) << c.message;
    // The same message behind a valid prefix: ServerMessage must give a value exactly when
    // IsChatMessage says no, which keeps the two in step.
    const std::string line = std::string("[12:34:56 INFO]: ") + c.message;
    EXPECT_EQ(ServerMessage(line).has_value(), !c.chat) << line;
  }
  EXPECT_FALSE(ServerMessage("Done (1s)!").has_value()) << "no prefix, no server message";
}

}  // namespace
}  // namespace vestrant
