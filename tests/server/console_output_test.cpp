#include "server/console_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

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
    ::testing::Values(LineCase{"no line break gets one", "[10:00:00 WARN]: hello", "\n", "[10:00:00 警告]: hello\r\n"},
                      LineCase{"a line break anywhere means nothing added", "a\nb", "\n", "a\nb"},
                      LineCase{"windows looks for CR LF", "a\nb", "\r\n", "a\nb\r\n"},
                      LineCase{"windows line kept", "a\r\n", "\r\n", "a\r\n"},
                      LineCase{"prompt starts a new line", ">[10:00:00 INFO]: x", "\n", ">\r\n[10:00:00 信息]: x"},
                      LineCase{"each prompt of a run, on any line", "a\n>>[1 INFO]: <Steve> hi\n", "\n",
                               "a\n>\r\n>\r\n[1 信息]: <Steve> hi\n"},
                      LineCase{"a chat line stays whole", "[1 INFO]: <Steve> Hello Alex!", "\n",
                               "[1 信息]: <Steve> Hello Alex!\r\n"},
                      LineCase{"an arrow inside a message is no prompt", "[1 INFO]: Teleported Steve -> Alex\n", "\n",
                               "[1 信息]: Teleported Steve -> Alex\n"},
                      LineCase{"the give usage line is translated whole", "[1 INFO]: Usage: /give <player> <item>",
                               "\n", "[1 信息]:指令错误，给予玩家一个物品  <item>\r\n"},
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
      "[12:00:00 WARN]: **** FAILED TO BIND TO PORT!\n[12:00:00 WARN]: Perhaps a server is already running on that "
      "port?\n",
      "\n");
  EXPECT_TRUE(port.port_in_use);
  EXPECT_NE(port.text.find("服务器端口或ip冲突"), std::string::npos);
  EXPECT_TRUE(InterpretChunk("[12:00:00 INFO]: CONSOLE: Stopping the server..", "\n").stopping);
  EXPECT_TRUE(InterpretChunk("[12:00:00 INFO]: Stopping server", "\n").stopping);
  EXPECT_FALSE(InterpretChunk("[12:00:00 INFO]: Stopping nothing", "\n").stopping);
  EXPECT_FALSE(InterpretChunk("[12:00:00 INFO]: stopping the server", "\n").stopping) << "case-sensitive";
}

// What a player or a plugin can make the server log, carrying each text the
// manager reacts to: none of it is taken for the server's own line, and the
// console shows it translated as before.
TEST(ConsoleOutputTest, ChatCarryingATriggerIsNoDetection) {
  struct Trigger {
    const char* text;
    bool ChunkResult::*flag;
  };
  const Trigger triggers[] = {
      {"Perhaps a server is already running on that port?", &ChunkResult::port_in_use},
      {"Stopping server", &ChunkResult::stopping},
      {"Stopping the server", &ChunkResult::stopping},
      {"You need to agree to the EULA in order to run the server. Go to eula.txt for more info.",
       &ChunkResult::eula_refused},
  };
  const char* prefixes[] = {"[12:34:56] [Server thread/INFO]: ", "[12:34:56 INFO]: ", "2026-12-31 12:34:56 [INFO] ",
                            "December 31st 2026, 16:25:16 [INFO]: "};
  const char* senders[] = {"<Steve> ", "[Not Secure] <Steve> ", "[Server] ",    "[Rcon] ",
                           "[Steve] ", "* Steve says ",         "<Steve> x]: ", "Eve issued server command: /say "};
  for (const Trigger& t : triggers) {
    for (const char* prefix : prefixes) {
      // The real line is detected, with each prefix and each line end.
      for (const char* end : {"\n", "\r\n", ""}) {
        const std::string own = std::string(prefix) + t.text + end;
        EXPECT_TRUE(InterpretChunk(own, "\n").*t.flag) << own;
        EXPECT_TRUE(InterpretChunk(">" + own, "\n").*t.flag) << "after a prompt: " << own;
      }
      for (const char* sender : senders) {
        const std::string chat = std::string(prefix) + sender + t.text + "\n";
        const ChunkResult r = InterpretChunk(chat, "\n");
        EXPECT_FALSE(r.port_in_use || r.stopping || r.eula_refused) << chat;
        EXPECT_EQ(r.text, TranslateChunk(chat)) << "shown as before: " << chat;
      }
    }
    // Without a log prefix nothing is the server's log line.
    EXPECT_FALSE(InterpretChunk(std::string(t.text) + "\n", "\n").*t.flag) << t.text;
    // The real line among chat lines of the same read.
    const std::string mixed =
        std::string("[12:34:56 INFO]: <Steve> hi\n[12:34:56 WARN]: ") + t.text + "\n[12:34:56 INFO]: [Server] x\n";
    EXPECT_TRUE(InterpretChunk(mixed, "\n").*t.flag) << mixed;
  }
}

TEST(ConsoleOutputTest, BackspaceOrEmptyChunkShowsNothing) {
  for (const char* chunk : {"\b", "abc\bdef", "", "Stopping server\b"}) {
    ChunkResult r = InterpretChunk(chunk, "\n");
    EXPECT_FALSE(r.show) << chunk;
    EXPECT_FALSE(r.stopping) << chunk;
    EXPECT_TRUE(r.text.empty());
  }
}

// The translation rules written out here on their own, not taken from the
// product, so that a slip in any rule fails: its number (its place in the
// order), the English text and the Chinese text that replaces it.
struct ExpectedRule {
  int number;
  std::string_view english;
  std::string_view chinese;
  friend void PrintTo(const ExpectedRule& r, std::ostream* os) { *os << "rule " << r.number; }
};

constexpr ExpectedRule kExpectedRules[] = {
    {1, " Starting minecraft server version ", "启动Minecraft服务器版本："},
    {2, ">", ">\r\n"},
    {3, " Default game type: ", "默认的游戏类型："},
    {4, "Done", "【已正常启动】服务器已正常开启.控制台回显正常.开服："},
    {5, "INFO", "信息"},
    {6, "WARN", "警告"},
    {7, " Stopping server", "停止服务器."},
    {8, " Preparing start region for level 0", "正在加载主世界地图，地图种子码为："},
    {9, " Preparing start region for level 1", "正在加载下界地图，地图种子码为："},
    {10, " Preparing start region for level 2", "正在加载末地地图，地图种子码为："},
    {11, " Loading properties", "正在加载properties文件设置数据"},
    {12, " Starting Minecraft server on", "服务器连接端口号："},
    {13, " Preparing spawn area:", "[提示]正在加载地图，已完成："},
    {14, " Server permissions file permissions.yml is empty, ignoring it",
     "服务器权限文件权限。yml是空的,所以自动忽略此设置！"},
    {15, " Generating keypair", "生成密钥对数据"},
    {16, " Saving players", "保存玩家信息"},
    {17, " Preparing level", "此地图加载完毕："},
    {18, " To start the server with more ram, launch it as", "启动服务器，设置内存"},
    {19, " Can't keep up! Did the system time change, or is the server overloaded?",
     "服务器速度跟不上，可能服务器内存超载！"},
    {20, " Perhaps a server is already running on that port?", "服务器端口或ip冲突，请确认您的端或ip没有被占用？"},
    {21, " Saving worlds", "保存地图"},
    {22, " Saving chunks for level 'world_the_end'/The End", "保存末地地图"},
    {23, " Saving chunks for level 'world_nether'/Nether", "保存地狱地图"},
    {24, " DSCT: socket closed", "DSCT：保存字符"},
    {25, " Saving chunks for level 'world'/Overworld", "保存主世界"},
    {26, " Closing listening thread", "[提示]已关闭监听线程"},
    {27, " CONSOLE: Stopping the server..", "[提示]正在关闭服务器并保存.."},
    {28, "Error: Unable to access jarfile", "[错误]您设定的服务端文件不存在或已损坏，服务端为："},
    {29, " You can only perform this command as a player", "您输入的这个命令只能作用于玩家！"},
    {30, "not found.", "已踢出服务器"},
    {31, " CONSOLE: Banned player", "已经封号玩家为："},
    {32, " CONSOLE: Pardoned", "已解封玩家为："},
    {33, " CONSOLE: De-opped", "已撤销OP玩家为："},
    {34, " CONSOLE: Opped", "已给予OP玩家为："},
    {35, " Unknown command. Type \"help\" for help.",
     "您输入的指令错误或者格式不正确，您可以输入 help 或者 ？ 来查询指令"},
    {36, " /deop: Takes the specified player's operator status", "/deop 撤销一个玩家的OP"},
    {37, " Usage: /give <player>", "指令错误，给予玩家一个物品 "},
    {38, " /tp: Teleports the given player (or yourself) to another player or",
     "/tp 让自己强制传送到另一个玩家身边 （只限制OP使用，可以yml文件更改）"},
    {39, " /time: Changes the time on each world", "/time 调整您所在世界的时间"},
    {40,
     " Could not get information about this CraftBukkit version; perhaps you are running a custom one?: IOException",
     "不能得到信息关于这个CraftBukkit版本;也许你正在运行一个自定义的一个?"},
    {41, " For help, type \"help\" or \"?\"", "\r\n您可以输入 help 或者 ？ 来查看指令帮助"},
    {42, "CONSOLE: Set time to", "提示：设置时间为："},
    {43, "Usage", "使用方法"},
    {44, "Can't find player", "没有此玩家："},
    {45, "CONSOLE", "提示"},
    {46, "[Server]", "【服务器】"},
    {47, "Loading libraries, please wait", "正在启动服务器，启动控制台...."},
};
constexpr bool NumberedInOrder() {
  for (std::size_t i = 0; i < std::size(kExpectedRules); ++i) {
    if (kExpectedRules[i].number != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(std::size(kExpectedRules) == 47 && NumberedInOrder());

// What the rules make of a text: each in turn, in order, replaces every
// occurrence of its English text, and a later one sees the earlier ones' work;
// the prompt rule replaces the ">" that begin a line.
std::string ApplyExpectedRules(std::string text) {
  for (const ExpectedRule& rule : kExpectedRules) {
    if (rule.number == 2) {
      std::string broken;
      for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = rest.substr(0, std::min(rest.find('\n'), rest.size() - 1) + 1);
        rest.remove_prefix(line.size());
        while (!line.empty() && line.front() == '>') {
          broken += rule.chinese;
          line.remove_prefix(1);
        }
        broken += line;
      }
      text = broken;
      continue;
    }
    for (std::size_t at = text.find(rule.english); at != std::string::npos;
         at = text.find(rule.english, at + rule.chinese.size())) {
      text.replace(at, rule.english.size(), rule.chinese);
    }
  }
  return text;
}

int Occurrences(std::string_view text, std::string_view part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class TranslationRules : public ::testing::TestWithParam<ExpectedRule> {};

TEST_P(TranslationRules, AreTheListedOnesByteForByteAndTranslateTheirLine) {
  const ExpectedRule& want = GetParam();
  ASSERT_EQ(kTranslationRules.size(), std::size(kExpectedRules));
  const TranslationRule& have = kTranslationRules[static_cast<std::size_t>(want.number - 1)];
  EXPECT_EQ(std::string(have.english), std::string(want.english));
  EXPECT_EQ(std::string(have.chinese), std::string(want.chinese));

  // A server line holding the English text twice: both go, and what the
  // line becomes is what the whole list in order makes of it.
  const std::string english(want.english);
  // A prompt is one where it begins a line.
  const std::string line = want.number == 2 ? english + english + "[12:00:00 INFO]: <Steve> hi\n"
                                            : "[12:00:00 INFO]:" + english + "|" + english + "\n";
  const std::string shown = TranslateChunk(line);
  EXPECT_EQ(shown, ApplyExpectedRules(line));
  EXPECT_GE(Occurrences(shown, want.chinese), 2) << shown;
}

INSTANTIATE_TEST_SUITE_P(Listed, TranslationRules, ::testing::ValuesIn(kExpectedRules),
                         [](const ::testing::TestParamInfo<ExpectedRule>& p) {
                           return (p.param.number < 10 ? "Rule0" : "Rule") + std::to_string(p.param.number);
                         });

TEST(TextBoundaryTest, SplitCharacterIsHeldBack) {
  const std::string han = "\xE6\x9C\x8D";  // one character, three bytes in UTF-8
  EXPECT_EQ(WholeCharactersPrefix("ab" + han, true), 2 + han.size());
  EXPECT_EQ(WholeCharactersPrefix("ab" + han.substr(0, 2), true), 2u);
  EXPECT_EQ(WholeCharactersPrefix("ab" + han.substr(0, 1), true), 2u);
  EXPECT_EQ(WholeCharactersPrefix("", true), 0u);
  // GBK: a lead byte waiting for its trail byte.
  EXPECT_EQ(WholeCharactersPrefix("a\xB7\xFE"
                                  "b\xB7",
                                  false),
            4u);
  EXPECT_EQ(WholeCharactersPrefix("a\xB7\xFE", false), 3u);
}

}  // namespace
}  // namespace vestrant
