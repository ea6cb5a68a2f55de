#include "server/console_output.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace vestrant {
namespace {

TEST(ConsoleOutputTest, StartupCompletionLineWithHelpHint) {
  const std::string chunk = "[12:00:01 INFO]: Done (3.141s)! For help, type \"help\" or \"?\"";
  ChunkResult r = InterpretChunk(chunk, "\n");
  ASSERT_TRUE(r.show);
  EXPECT_EQ(r.text,
            "[12:00:01 信息]: 【已正常启动】服务器已正常开启.控制台回显正常.开服： (3.141s)!"
            "\r\n您可以输入 help 或者 ？ 来查看指令帮助");
  EXPECT_FALSE(r.stopping);
  EXPECT_FALSE(r.port_in_use);
}

struct LineCase {
  const char* what;
  const char* chunk;
  const char* line_end;
  const char* shown;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }
};

class ConsoleLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLines, AreTranslatedAndEndedOnce) {
  const LineCase& c = GetParam();
  ChunkResult r = InterpretChunk(c.chunk, c.line_end);
  EXPECT_TRUE(r.show);
  EXPECT_EQ(r.text, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleLines,
    ::testing::Values(
        LineCase{"no line break gets one", "[10:00:00 WARN]: hello", "\n", "[10:00:00 警告]: hello\r\n"},
        LineCase{"a line break anywhere means nothing added", "a\nb", "\n", "a\nb"},
        LineCase{"windows looks for CR LF", "a\nb", "\r\n", "a\nb\r\n"},
        LineCase{"windows line kept", "a\r\n", "\r\n", "a\r\n"},
        LineCase{"prompt starts a new line", ">[10:00:00 INFO]: x", "\n", ">\r\n[10:00:00 信息]: x"},
        LineCase{"console rules run before the general one", "[1 INFO]: CONSOLE: Opped Steve", "\n",
                 "[1 信息]:已给予OP玩家为： Steve\r\n"},
        LineCase{"set time before CONSOLE", "CONSOLE: Set time to 0", "\n", "提示：设置时间为： 0\r\n"},
        LineCase{"stopping line", "[1 INFO]: Stopping server", "\n", "[1 信息]:停止服务器.\r\n"},
        LineCase{"missing jar", "Error: Unable to access jarfile s.jar", "\n",
                 "[错误]您设定的服务端文件不存在或已损坏，服务端为： s.jar\r\n"},
        LineCase{"unknown command", "[1 INFO]: Unknown command. Type \"help\" for help.\n", "\n",
                 "[1 信息]:您输入的指令错误或者格式不正确，您可以输入 help 或者 ？ 来查询指令\n"},
        LineCase{"chat line", "[1 INFO]: [Server] hi", "\n", "[1 信息]: 【服务器】 hi\r\n"},
        LineCase{"nothing known passes unchanged", "plain words", "\n", "plain words\r\n"}));

TEST(ConsoleOutputTest, DetectionsLookAtTheUntranslatedChunk) {
  ChunkResult port = InterpretChunk(
      "[1 WARN]: **** FAILED TO BIND TO PORT!\n[1 WARN]: Perhaps a server is already running on that port?\n",
      "\n");
  EXPECT_TRUE(port.port_in_use);
  EXPECT_NE(port.text.find("服务器端口或ip冲突"), std::string::npos);
  EXPECT_TRUE(InterpretChunk("[1 INFO]: CONSOLE: Stopping the server..", "\n").stopping);
  EXPECT_TRUE(InterpretChunk("[1 INFO]: Stopping server", "\n").stopping);
  EXPECT_FALSE(InterpretChunk("[1 INFO]: Stopping nothing", "\n").stopping);
  EXPECT_FALSE(InterpretChunk("stopping the server", "\n").stopping) << "case-sensitive";
}

TEST(ConsoleOutputTest, BackspaceOrEmptyChunkShowsNothing) {
  for (const char* chunk : {"\b", "abc\bdef", "", "Stopping server\b"}) {
    ChunkResult r = InterpretChunk(chunk, "\n");
    EXPECT_FALSE(r.show) << chunk;
    EXPECT_FALSE(r.stopping) << chunk;
    EXPECT_TRUE(r.text.empty());
  }
}

TEST(ConsoleOutputTest, TableHasItsFortySevenRulesInOrder) {
  EXPECT_EQ(kTranslationRules.front().english, " Starting minecraft server version ");
  EXPECT_EQ(kTranslationRules[44].english, "CONSOLE");
  EXPECT_EQ(kTranslationRules.back().chinese, "正在启动服务器，启动控制台....");
}

TEST(TextBoundaryTest, SplitCharacterIsHeldBack) {
  const std::string han = "\xE6\x9C\x8D";  // one character, three bytes in UTF-8
  EXPECT_EQ(WholeCharactersPrefix("ab" + han, true), 2 + han.size());
  EXPECT_EQ(WholeCharactersPrefix("ab" + han.substr(0, 2), true), 2u);
  EXPECT_EQ(WholeCharactersPrefix("ab" + han.substr(0, 1), true), 2u);
  EXPECT_EQ(WholeCharactersPrefix("", true), 0u);
  // GBK: a lead byte waiting for its trail byte.
  EXPECT_EQ(WholeCharactersPrefix("a\xB7\xFE" "b\xB7", false), 4u);
  EXPECT_EQ(WholeCharactersPrefix("a\xB7\xFE", false), 3u);
}

}  // namespace
}  // namespace vestrant
