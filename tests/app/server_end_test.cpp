// However the server ends, the window follows it, and only a server nobody
// asked to stop is brought back: the application's wiring, with the test
// child as the server and the window's own events.
#include <gtest/gtest.h>

#include <functional>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/tasks/tasks_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "server/console_output.h"
#include "server/server_control.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

// Path of the small test program, set by the build. Its first argument picks what it does: echo
// writes its input to a file, sleep waits, exit ends with a code and text prints.
const std::string kChild = VESTRANT_TEST_CHILD;

// Plays the server with a small child process, so each kind of end can be produced without Java.
// The members are public because the lambdas in the case table reach them through a ServerEndTest
// reference, which protected access would refuse.
class ServerEndTest : public ::testing::Test {
 public:
  ServerEndTest() : app(RunDir(dir.Path()), ui, poster, clock) { ui.Describe(&app); }

  // Also called between the cases of the table test, so it must work with no child and more than
  // once.
  void TearDown() override {
    if (auto child = app.Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app.Server().Control().JoinWorkers();
  }

  // Makes the child the launch line through the custom arguments; the path is quoted in case it
  // contains spaces. A failed ASSERT leaves only this helper, not the calling test.
  void UseChild(const std::string& args) {
    ASSERT_TRUE(app.GetSettings().WriteCustomArgs("\"" + kChild + "\" " + args));
  }
  bool PumpUntil(const std::function<bool()>& done) { return poster.DrainUntil(done, 30000); }
  // The server gone and what its watcher posted at its end handled.
  bool Ended() {
    // Waits for the process and for its workers, as those post the window's reset. The Drain below
    // then handles what was posted last.
    if (!PumpUntil([&] { return !app.Server().Process().IsRunning() && app.Server().Control().AllWorkersDone(); })) {
      return false;
    }
    poster.Drain();
    return true;
  }
  void Type(const std::string& command) {
    ui.SetText("命令框", command);
    ui.Click("发送");
  }
  // The watchdog's periodic check, as opposed to RelaunchWait, the delay between a crash and the
  // new launch.
  TickTimer& Crash() { return app.Shared().crash_watchdog; }
  TickTimer& RelaunchWait() { return app.Watchdog().Guard().RelaunchDelay(); }
  std::string Console() { return app.Server().Text().Snapshot(); }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  FakeClock clock;
  // Last member, as it keeps references to ui, poster and clock and must be destroyed before them.
  Application app;
};

TEST_F(ServerEndTest, EveryEndResetsTheWindowAndOnlyAnUnaskedOneIsRelaunched) {
  const std::string in = dir.File("stdin.txt");
  // One way for a server to end. A null end means the child exits by itself; otherwise end is
  // called once the server is running.
  struct Case {
    const char* cause;
    std::string child;  // the server's arguments
    bool watchdog;      // 重启机制 checked
    std::function<void(ServerEndTest&)> end;
    std::string said;  // the console's last line
    bool relaunch;
  };
  const std::vector<Case> cases = {
      {"关闭服务器", "echo \"" + in + "\"", true, [](ServerEndTest& t) { t.ui.Click("关服"); },
       std::string(kServerStoppedText), false},
      {"stop task", "echo \"" + in + "\"", true, [](ServerEndTest& t) { t.app.Server().Stop(); },
       std::string(kServerStoppedText), false},
      {"stop typed", "echo \"" + in + "\"", true, [](ServerEndTest& t) { t.Type("/stop"); },
       "> /stop\r\n" + std::string(kServerStoppedText), false},
      {"强制关闭", "sleep 60000", true,
       [](ServerEndTest& t) {
         t.ui.answers = {mb::kIdYes, mb::kIdOk};
         t.ui.Click("强关");
       },
       std::string(kServerStoppedText), false},
      {"crash", "exit 3", true, nullptr, "\r\n[开服器信息] 服务器意外退出（退出代码 3），3 秒后自动重启。\r\n", true},
      {"crash, no watchdog", "exit 3", false, nullptr, "\r\n[开服器信息] 服务器意外退出（退出代码 3）。\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    // The cases share one application, so leftovers are removed first. The relaunched child of the
    // "crash" case exits with 3 again and starts another wait, which would otherwise run on into
    // "crash, no watchdog".
    TearDown();
    RelaunchWait().Stop();
    ui.On("重启机制").checked(c.watchdog);
    UseChild(c.child);
    // Puts a player into the list and the label beforehand; the empty list and the zero checked
    // below then prove a reset and not just an untouched window.
    ui.SetItems("列表框1", {"Steve"});
    ui.SetText("标签玩家", "玩家列表 (在线:1)");
    ui.Click("开服");
    EXPECT_EQ(Crash().Running(), c.watchdog);
    EXPECT_TRUE(ui.IsEnabled("关服"));
    // The crash cases skip this part: their child exits right away and might be gone before the
    // running status could be seen.
    if (c.end) {
      ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
      app.Server().Control().SetPlayersOnline(1);
      EXPECT_EQ(ui.Text("首页服务器状态"), "服务器状态：运行中（在线:1）");
      c.end(*this);
    }
    ASSERT_TRUE(Ended());
    EXPECT_FALSE(ui.IsEnabled("关服"));
    EXPECT_FALSE(ui.IsEnabled("强关"));
    EXPECT_TRUE(ui.Items("列表框1").empty());
    EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:0)");
    EXPECT_EQ(ui.Text("状态"), kStatusStopped);
    EXPECT_EQ(ui.Text("首页服务器状态"), "服务器状态：关闭");
    // For "stop typed" the expected text starts with the command's echo, so the order of echo and
    // stop message is checked as well.
    EXPECT_TRUE(Console().ends_with(c.said)) << Console();
    EXPECT_EQ(RelaunchWait().Running(), c.relaunch);
    // A tick of the watchdog finds it off, or the wait already running.
    if (Crash().Running()) Crash().Tick();
    // Same check as before the watchdog's tick: that tick must neither start a wait after a wanted
    // stop nor end the one already running.
    EXPECT_EQ(RelaunchWait().Running(), c.relaunch);
    EXPECT_EQ(ui.IsVisible("自动崩溃启动"), c.relaunch);
    // Launch numbers add up over the cases, so the difference is tested: after "crash" the tick
    // raises the number by 1, after the others it stays.
    const unsigned launches = app.Server().Control().LaunchNumber();
    if (RelaunchWait().Running()) RelaunchWait().Tick();
    EXPECT_EQ(app.Server().Control().LaunchNumber(), launches + (c.relaunch ? 1 : 0));
    // After "crash" this waits for the relaunched child, which exits by itself; in the other cases
    // nothing is running any more.
    ASSERT_TRUE(Ended());
  }
}

TEST_F(ServerEndTest, ARelaunchThatIsRefusedKeepsTheCrashAboveItsReason) {
  ui.On("重启机制").checked(true);
  // This child prints its text and exits with code 0. An exit nobody asked for counts as a crash
  // whatever the code, hence the relaunch.
  ASSERT_TRUE(app.GetSettings().WriteCustomArgs("\"" + kChild + "\" text \"last words\\n\""));
  ui.Click("开服");
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(RelaunchWait().Running());
  // The custom line gone and the jar missing: the relaunch is refused.
  ASSERT_TRUE(app.GetSettings().ResetCustomArgs());
  ASSERT_TRUE(app.GetSettings().WriteSetting(cfg::kMain, cfg::kName, "missing.jar"));
  RelaunchWait().Tick();
  // An automatic launch's refusal is a notice, never a box.
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ui.notices.size(), 1u);
  EXPECT_NE(ui.notices[0].find("missing.jar"), std::string::npos);
  const std::string shown = Console();
  const std::size_t said = shown.find("last words");
  const std::size_t crash = shown.find("\r\n[开服器信息] 服务器意外退出（退出代码 0），3 秒后自动重启。\r\n");
  const std::size_t reason = shown.find("missing.jar不存在！");
  ASSERT_NE(said, std::string::npos) << shown;
  ASSERT_NE(crash, std::string::npos) << shown;
  ASSERT_NE(reason, std::string::npos) << shown;
  // Positions in the console give the order: the server's own output, then the crash message, then
  // the reason for the refusal. A launch that cleared the console would lose the first two.
  EXPECT_LT(said, crash);
  EXPECT_LT(crash, reason);
}

TEST_F(ServerEndTest, AfterARefusedRelaunchAndTheNextOneTheStopStillResetsTheWindow) {
  ui.On("重启机制").checked(true);
  UseChild("exit 3");
  ui.Click("开服");
  ASSERT_TRUE(Ended());
  // Without the custom line the launch goes back to the jar setting, and a jar that doesn't exist
  // makes the relaunch fail before any process starts.
  ASSERT_TRUE(app.GetSettings().ResetCustomArgs());
  ASSERT_TRUE(app.GetSettings().WriteSetting(cfg::kMain, cfg::kName, "missing.jar"));
  const std::string in = dir.File("stdin.txt");
  RelaunchWait().Tick();
  EXPECT_TRUE(ui.boxes.empty()) << "the refusal is a notice";
  ASSERT_EQ(ui.notices.size(), 1u);
  // The server comes back; the watchdog's next try launches it.
  UseChild("echo \"" + in + "\"");
  // The watchdog's tick may only start the wait, and the wait's tick then launches, so a few
  // rounds are allowed. The loop ends as soon as the process runs, so it is not launched twice.
  for (int i = 0; i < 3 && !app.Server().Process().IsRunning(); ++i) {
    if (Crash().Running()) Crash().Tick();
    if (RelaunchWait().Running()) RelaunchWait().Tick();
  }
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  EXPECT_FALSE(ui.IsEnabled("开服"));
  // The refused attempt in between must not have broken the link between the server's end and the
  // window's reset.
  ui.Click("关服");
  ASSERT_TRUE(Ended());
  EXPECT_FALSE(ui.IsEnabled("关服"));
  EXPECT_FALSE(ui.IsEnabled("强关"));
  EXPECT_TRUE(Console().ends_with(std::string(kServerStoppedText))) << Console();
}

TEST_F(ServerEndTest, ACommandNeedsARunningServerAndIsEchoedUntranslated) {
  Type("list");
  EXPECT_TRUE(Console().ends_with("\r\n[开服器信息] 服务器未运行，命令未发送。\r\n")) << Console();
  EXPECT_EQ(ui.Text("命令框"), "list") << "the text stays to be sent later";

  const std::string in = dir.File("stdin.txt");
  UseChild("echo \"" + in + "\"");
  ui.Click("开服");
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  // What the server would say, typed by the user: neither translated nor acted upon.
  for (const std::string command : {"list", "**** FAILED TO BIND TO PORT!", "Stopping server",
                                    "You need to agree to the EULA in order to run the server."}) {
    // These lines would cause a box or a status change if they came from the server. As typed
    // input they must appear unchanged after "> " and do nothing else.
    Type(command);
    EXPECT_EQ(ui.Text("命令框"), "");
    EXPECT_TRUE(Console().ends_with("\r\n> " + command + "\r\n")) << Console();
  }
  // Handles anything still queued first, so that a wrong reaction would be visible to the checks
  // below.
  poster.Drain();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(ui.IsEnabled("开服")) << "no stop was seen";
  ui.Click("关服");
  ASSERT_TRUE(Ended());
  // What the child received on its input: the four typed lines unchanged and in order, then the
  // "stop" sent by the close button.
  EXPECT_EQ(ReadFile(in),
            "list\r\n**** FAILED TO BIND TO PORT!\r\nStopping server\r\nYou need to agree to the EULA in order to run "
            "the server.\r\nstop\r\n");
  EXPECT_TRUE(ui.notices.empty());
}

}  // namespace
}  // namespace vestrant
