/*
 * Follows a EULA refusal from the server's log line to the user's answer, one piece at a time and
 * without a running server. InterpretChunk has to spot the refusal in differing log formats, and
 * AgreedEulaText has to turn the old file text into an agreed one without touching anything else.
 * EulaPrompt is then driven through its fixture: OnRefused leaves a question waiting, the tick of
 * AskTimer opens the box, and the answer either writes the file and launches or puts a line on the
 * console. The fixture's hooks only count launches and collect console text.
 */
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "server/console_output.h"
#include "server/eula.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

TEST(Eula, RefusalLineInEveryLogForm) {
  for (const char* line :
       {"[12:00:01] [main/INFO]: You need to agree to the EULA in order to run the server. Go to eula.txt for more "
        "info.\n",
        "[12:00:01] [ServerMain/INFO]: You need to agree to the EULA in order to run the server. Go to eula.txt for "
        "more info.\r\n",
        "2014-06-26 12:00:01 [INFO] You need to agree to the EULA in order to run the server. Go to eula.txt for more "
        "info.\n",
        "[12:00:01 INFO]: You need to agree to the EULA in order to run the server. Go to eula.txt for more info.\n"}) {
    EXPECT_TRUE(InterpretChunk(line, "\n").eula_refused) << line;
  }
  // Chat with similar wording must not pass for a refusal, or a player could bring up the
  // question.
  EXPECT_FALSE(InterpretChunk("[12:00:01 INFO]: <Steve> you need to agree to the rules\n", "\n").eula_refused);
}

TEST(Eula, AgreedTextKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // The matching line is rewritten whole, so spaces, case and a colon give way to "eula=true",
  // while its own line end stays. With no such line the setting is added at the end: "a=1\nb=2"
  // first gets its missing "\n", and LF is used because the file uses it, although CR LF is passed
  // in. The empty file has no line end to follow and takes the one passed.
  const std::vector<Case> cases = {
      {"the server's own file, CR LF",
       "#By changing the setting below to TRUE you are indicating your agreement to our EULA "
       "(https://aka.ms/MinecraftEULA).\r\n"
       "#Tue Dec 31 12:00:00 CST 2026\r\neula=false\r\n",
       "#By changing the setting below to TRUE you are indicating your agreement to our EULA "
       "(https://aka.ms/MinecraftEULA).\r\n"
       "#Tue Dec 31 12:00:00 CST 2026\r\neula=true\r\n"},
      {"extra lines and a blank one", "# mine\r\nother=1\r\n\r\neula=false\r\ntail = x\r\n",
       "# mine\r\nother=1\r\n\r\neula=true\r\ntail = x\r\n"},
      {"LF, spaces and case", "  eula = FALSE\nx=1", "eula=true\nx=1"},
      {"a colon and no line end", "eula:false", "eula=true"},
      {"comments and look-alikes stay", "#eula=false\r\n!eula=false\r\neulaX=false\r\n",
       "#eula=false\r\n!eula=false\r\neulaX=false\r\neula=true\r\n"},
      {"no eula line, no last line end", "a=1\nb=2", "a=1\nb=2\neula=true\n"},
      {"an empty file", "", "eula=true\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AgreedEulaText(&c.before, "\r\n"), c.after) << c.what;
  }
  // A null pointer stands for a missing file and also brings the server's comment line. An empty
  // file, above, gets the setting alone.
  EXPECT_EQ(AgreedEulaText(nullptr, "\n"),
            "#By changing the setting below to TRUE you are indicating your agreement to our EULA "
            "(https://aka.ms/MinecraftEULA).\neula=true\n");
}

class EulaPromptTest : public ::testing::Test {
 protected:
  EulaPromptTest()
      : run_dir(dir.Path()),
        prompt(run_dir, ui, timers,
               EulaPrompt::Hooks{.launch = [this] { ++launches; },
                                 .append_console = [this](std::string_view t) { console += t; }}) {
    // As the timers that act on the server are held.
    prompt.AskTimer().HoldWhile([this] { return box_open; });
  }
  // The question comes with the timer's tick.
  void Refused() {
    // OnRefused opens no box itself; it only leaves the question waiting for the tick.
    prompt.OnRefused();
    ASSERT_TRUE(prompt.QuestionWaiting());
    prompt.AskTimer().Tick();
  }
  TempDir dir;
  RunDir run_dir;
  FakeUi ui;
  TimerRegistry timers;
  bool box_open = false;
  int launches = 0;
  std::string console;
  EulaPrompt prompt;
};

TEST_F(EulaPromptTest, YesWritesTheFileAndStarts) {
  WriteFile(dir.File("eula.txt"), "#c\r\neula=false\r\n");
  ui.answers = {mb::kIdYes};
  Refused();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(
      ui.boxes[0].text,
      "服务器需要您同意 Minecraft 最终用户许可协议（EULA）后才能运行。\r\n协议全文：https://aka.ms/MinecraftEULA\r\n"
      "是否同意协议并启动服务器？");
  EXPECT_EQ(ui.boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(ReadFile(dir.File("eula.txt")), "#c\r\neula=true\r\n");
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(console, "");
}

TEST_F(EulaPromptTest, NoSaysSoAndChangesNothing) {
  ui.answers = {mb::kIdNo};
  Refused();
  EXPECT_EQ(console, "\r\n[开服器信息] 未同意 EULA，服务器未启动。\r\n");
  EXPECT_EQ(launches, 0);
  // Declining must not create a file that was not there.
  EXPECT_FALSE(platform::PathExists(dir.File("eula.txt")));
}

TEST_F(EulaPromptTest, WaitsForAnOpenBoxToCloseAndAsksOnce) {
  box_open = true;
  // The tick made in here is held because box_open is set, so the question stays waiting and no
  // box appears.
  Refused();
  EXPECT_TRUE(ui.boxes.empty());
  box_open = false;
  ui.answers = {mb::kIdYes};
  // Runs the tick that was held. The flag is already down and the answer is in place, as the box
  // opens within this call.
  prompt.AskTimer().RunHeldTick();
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(prompt.QuestionWaiting());
  EXPECT_NE(ReadFile(dir.File("eula.txt")).find("eula=true"), std::string::npos)
      << "a missing file gets the server's form";
  prompt.AskTimer().Tick();
  EXPECT_EQ(ui.boxes.size(), 1u) << "asked once";
}

}  // namespace
}  // namespace vestrant
