// The ends of a real (test) server as the window shows them: a crash keeps
// its lines and is relaunched, a stop the user asked for stays stopped, and
// the console page, the player panel and the home page follow either.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "server/console_output.h"
#include "server/server_control.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

// Drives a real server process through the window's controls. The timers run on a fake clock and
// are ticked by hand, while waiting for the process itself takes real time.
class ServerEndEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    PrepareServerDir(dir.Path(), "server.jar");
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
    ui.Describe(app.get());
    Settings& settings = app->GetSettings();
    ASSERT_TRUE(UseTestServer(settings));
    ui.SetEnabled("开服", true);
    // The restart option is on in every test here, so a server that stays down after a stop does
    // so because the stop was recognised.
    ui.On("重启机制").checked(true);
  }

  // app is null when SetUp skipped. The child is ended first, so that joining the workers does not
  // wait on a live server.
  void TearDown() override {
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app->Server().Control().JoinWorkers();
  }

  // Handles posted window work on the test's thread while it waits, for up to 60 s; without that
  // the controls would not follow the server.
  bool PumpUntil(const std::function<bool()>& done) { return poster.DrainUntil(done, 60000); }
  std::string Console() { return app->Server().Text().Snapshot(); }
  bool ConsoleShows(const std::string& part) {
    return PumpUntil([&] { return Console().find(part) != std::string::npos; });
  }
  // Asks for both the status and the start line. After a relaunch the console still holds the
  // first start's line, so the status is what tells the new start from the old one.
  bool Started() {
    return PumpUntil([&] {
      return app->Server().Control().StatusRunning() && Console().find("【已正常启动】") != std::string::npos;
    });
  }
  // The server gone and what its watcher posted at its end handled.
  bool Ended() {
    // A dead process is not enough: its workers may still be about to post the window's reset.
    // Once they are done nothing more is coming from them, and the last Drain handles what they
    // left in the queue.
    if (!PumpUntil([&] { return !app->Server().Process().IsRunning() && app->Server().Control().AllWorkersDone(); })) {
      return false;
    }
    poster.Drain();
    return true;
  }
  // Goes through the command box and the send button like a user, so the echo and the refusal
  // without a server are covered too.
  void Type(const std::string& command) {
    ui.SetText("命令框", command);
    ui.Click("发送");
  }
  // The plugin answers a tick's query for the next tick.
  bool PlayersShown(const std::vector<std::string>& names) {
    return PumpUntil([&] {
      // Each pass sends a new query and then looks for the answer to an earlier one, so several
      // passes are normal. The pause gives the server time to reply.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      app->Shared().player_list.Tick();
      return ui.Items("列表框1") == names;
    });
  }
  // The state that every kind of end must leave behind, whether crash, stop or kill: both stop
  // buttons off, no players and the home page showing the server as closed.
  void ExpectNoServerShown() {
    EXPECT_FALSE(ui.IsEnabled("关服"));
    EXPECT_FALSE(ui.IsEnabled("强关"));
    EXPECT_TRUE(ui.Items("列表框1").empty());
    EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:0)");
    EXPECT_EQ(ui.Text("首页服务器状态"), "服务器状态：关闭");
  }
  TickTimer& RelaunchWait() { return app->Watchdog().Guard().RelaunchDelay(); }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  FakeClock clock;
  std::unique_ptr<Application> app;
};

TEST_F(ServerEndEndToEnd, ACrashKeepsItsLinesSaysSoAndIsRelaunched) {
  ui.Click("开服");
  ASSERT_TRUE(Started()) << Console();
  Type("test-join Steve");
  ASSERT_TRUE(PlayersShown({"Steve"})) << ui.Text("标签玩家");
  EXPECT_EQ(ui.Text("首页服务器状态"), "服务器状态：运行中（在线:1）");
  Type("say last words");
  ASSERT_TRUE(ConsoleShows("【服务器】 last words"));
  EXPECT_NE(Console().find("\r\n> say last words\r\n"), std::string::npos) << "the command is echoed";

  Type("test-crash 3");
  ASSERT_TRUE(Ended());
  ExpectNoServerShown();
  // Kept as the expected beginning of the console after the relaunch, which shows that a new start
  // does not clear the old lines.
  const std::string crashed = Console();
  const std::string said = "\r\n[开服器信息] 服务器意外退出（退出代码 3），3 秒后自动重启。\r\n";
  // The message must be the very last text, with the exit code 3 that was passed to test-crash.
  EXPECT_TRUE(crashed.ends_with(said)) << crashed;
  EXPECT_TRUE(RelaunchWait().Running());

  RelaunchWait().Tick();  // the 3 s are over
  ASSERT_TRUE(Started()) << Console();
  const std::string relaunched = Console();
  EXPECT_TRUE(relaunched.starts_with(crashed)) << "the crash's lines stay above the relaunch";
  EXPECT_NE(relaunched.find("【服务器】 last words"), std::string::npos);
  // The user's launch is number 1 and the automatic one is number 2.
  EXPECT_EQ(app->Server().Control().LaunchNumber(), 2u);
}

TEST_F(ServerEndEndToEnd, AStopTheUserAskedForStaysStopped) {
  Type("list");
  EXPECT_TRUE(Console().ends_with("\r\n[开服器信息] 服务器未运行，命令未发送。\r\n"));
  EXPECT_EQ(ui.Text("命令框"), "list");

  ui.Click("开服");
  ASSERT_TRUE(Started()) << Console();
  // rfind from position 0 compared with 0 tests for a prefix; the online count that may follow is
  // left open.
  EXPECT_EQ(ui.Text("首页服务器状态").rfind("服务器状态：运行中", 0), 0u) << ui.Text("首页服务器状态");
  ui.Click("关服");
  ASSERT_TRUE(Ended());
  ExpectNoServerShown();
  EXPECT_NE(Console().find("保存主世界"), std::string::npos) << "it saved on stop";
  EXPECT_TRUE(Console().ends_with("\r\n[开服器信息] 服务器已关闭。\r\n")) << Console();
  // Well past the watchdog's period and its wait: nothing brings it back.
  for (int i = 0; i < 3; ++i) {
    // A relaunch would take two steps: the watchdog starts the wait, and the wait launches. Each
    // round gives both a chance, and only running timers are ticked.
    if (app->Shared().crash_watchdog.Running()) app->Shared().crash_watchdog.Tick();
    if (RelaunchWait().Running()) RelaunchWait().Tick();
  }
  EXPECT_FALSE(app->Shared().crash_watchdog.Running());
  EXPECT_FALSE(RelaunchWait().Running());
  EXPECT_EQ(app->Server().Control().LaunchNumber(), 1u);
  EXPECT_FALSE(app->Server().Process().IsRunning());
}

TEST_F(ServerEndEndToEnd, AForceKillResetsTheWindowAndStaysEnded) {
  WriteFile(dir.File("testserver.options"), "--ignore-stop\n");
  ui.Click("开服");
  ASSERT_TRUE(Started()) << Console();
  Type("test-join Alex");
  ASSERT_TRUE(PlayersShown({"Alex"}));
  // The kill shows two boxes: the question, answered with Yes, and one closed with OK.
  ui.answers = {mb::kIdYes, mb::kIdOk};
  ui.Click("强关");
  ASSERT_TRUE(Ended());
  ExpectNoServerShown();
  // A kill counts as an end the user asked for, so the console shows the plain stop message and no
  // exit code.
  EXPECT_TRUE(Console().ends_with("\r\n[开服器信息] 服务器已关闭。\r\n")) << Console();
  EXPECT_FALSE(app->Shared().crash_watchdog.Running());
  EXPECT_FALSE(RelaunchWait().Running());
  EXPECT_EQ(app->Server().Control().LaunchNumber(), 1u);
}

}  // namespace
}  // namespace vestrant
