// The status query and the hang watchdog in the application, against the
// Java test server: the console page's status line, and a server stopped
// with SIGSTOP found hung, stopped, killed after 30 s and launched again
// through the crash-loop guard (by the test clock).
#include <signal.h>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/players/players_feature.h"
#include "app/status/status_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

class StatusEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    {
      BusyPort probe;
      port = probe.Port();
    }
    PrepareServerDir(dir.Path(), "server.jar", port);
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
    ui.Describe(app.get());
    Settings& settings = app->GetSettings();
    ASSERT_TRUE(UseTestServer(settings));
    ui.SetEnabled("开服", true);
  }
  void TearDown() override {
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) {
      ::kill(static_cast<pid_t>(child->Pid()), SIGCONT);
      child->Terminate();
    }
    app->Status().JoinWorkers();
    app->Server().Control().JoinWorkers();
  }

  bool Until(const std::function<bool()>& done) { return poster.DrainUntil(done, 60000); }
  std::string Line() { return ui.Text("服务器状态"); }
  // Asks until the line says what `want` looks for.
  bool StatusSays(const std::function<bool(const std::string&)>& want) {
    for (int i = 0; i < 100; ++i) {
      app->Status().Ask();
      poster.DrainUntil([&] { return false; }, 300);
      if (want(Line())) return true;
    }
    return false;
  }
  bool Started() {
    return Until([&] { return app->Server().Text().Snapshot().find("【已正常启动】") != std::string::npos; });
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  ManualClock clock;
  std::unique_ptr<Application> app;
  int port = 0;
};

TEST_F(StatusEndToEnd, TheConsolePageShowsTheServersOwnStatus) {
  app->Server().Launch();
  ASSERT_TRUE(Started()) << app->Server().Text().Snapshot();
  // Opening the console page asks at once.
  bool shown = false;
  for (int i = 0; i < 100 && !shown; ++i) {
    app->GetShell().OnNavClick(ControlId{"首页"});
    app->GetShell().OnNavClick(ControlId{"控制台"});
    poster.DrainUntil([&] { return Line().rfind("在线 0/20 · 延迟 ", 0) == 0; }, 300);
    shown = Line().rfind("在线 0/20 · 延迟 ", 0) == 0;
  }
  ASSERT_TRUE(shown) << Line();
  EXPECT_NE(Line().find(" ms · 1.7.10 · A Minecraft Server"), std::string::npos) << Line();
  app->Server().Send("test-join Steve");
  EXPECT_TRUE(StatusSays([](const std::string& l) { return l.rfind("在线 1/20", 0) == 0; })) << Line();

  ::kill(static_cast<pid_t>(app->Server().Process().Current()->Pid()), SIGSTOP);
  EXPECT_TRUE(StatusSays([](const std::string& l) { return l == "无响应"; })) << Line();
}

TEST_F(StatusEndToEnd, AStoppedServerIsFoundHungEndedAndLaunchedAgain) {
  app->GetSettings().Guard().crash_restart = true;
  // One automatic launch in ten minutes, so the guard's count shows.
  ASSERT_TRUE(app->GetSettings().Write(setting::kLaunchLimit, "1"));
  app->Server().Launch();
  ASSERT_TRUE(Started()) << app->Server().Text().Snapshot();
  const unsigned first = app->Server().Control().LaunchNumber();
  ASSERT_TRUE(StatusSays([](const std::string& l) { return l.rfind("在线 ", 0) == 0; })) << Line();
  HangWatchdog& hang = app->Status().Hang();
  TickTimer& hang_timer = *[&] {
    for (TickTimer* t : app->Timers().All())
      if (t->Name() == "卡死检测时钟") return t;
    return static_cast<TickTimer*>(nullptr);
  }();
  EXPECT_TRUE(hang_timer.Running()) << "started with the launch";

  auto child = app->Server().Process().Current();
  ASSERT_EQ(::kill(static_cast<pid_t>(child->Pid()), SIGSTOP), 0);
  clock.Set(clock.NowMs() + 3 * 60000);
  ASSERT_TRUE(StatusSays([](const std::string& l) { return l == "无响应"; })) << Line();
  hang_timer.Tick();
  ASSERT_TRUE(hang.Hung());
  EXPECT_NE(app->Server().Text().Snapshot().find(HungText(3)), std::string::npos);
  ASSERT_FALSE(ui.notices.empty());
  EXPECT_EQ(ui.notices.back().rfind(HungText(3), 0), 0u);
  EXPECT_TRUE(app->Server().Control().StopPending()) << "asked to stop first";
  EXPECT_TRUE(child->IsRunning()) << "a stopped process cannot stop by itself";

  clock.Set(clock.NowMs() + HangWatchdog::kKillAfterMs);
  hang_timer.Tick();
  ASSERT_TRUE(Until([&] { return !app->Server().Process().IsRunning(); }));
  hang_timer.Tick();
  EXPECT_EQ(app->Server().Control().LaunchNumber(), first + 1) << "launched again";
  EXPECT_TRUE(StatusSays([](const std::string& l) { return l.rfind("在线 ", 0) == 0; })) << "the new run answers";
  // That launch was counted: with a limit of one, the next is refused.
  EXPECT_FALSE(app->Watchdog().Guard().AutomaticLaunch());
  EXPECT_TRUE(app->Watchdog().Guard().CrashGuardPaused());
}

TEST_F(StatusEndToEnd, ASlowServerIsNotHung) {
  // Every status answer takes longer than the query waits; the console still answers.
  WriteFile(dir.File("testserver.options"), "--status-delay=4000\n");
  app->Server().Launch();
  ASSERT_TRUE(Started()) << app->Server().Text().Snapshot();
  ASSERT_TRUE(StatusSays([](const std::string& l) { return l == "无响应"; })) << Line();
  HangWatchdog& hang = app->Status().Hang();
  TickTimer* hang_timer = nullptr;
  for (TickTimer* t : app->Timers().All())
    if (t->Name() == "卡死检测时钟") hang_timer = t;
  ASSERT_TRUE(hang_timer);
  for (int minute = 0; minute < 10; ++minute) {
    clock.Set(clock.NowMs() + 60000);
    // The player list's query, answered by the plugin's file.
    ui.SetText("标签玩家", "");
    ASSERT_TRUE(Until([&] {
      app->Players().List().RefreshTick();
      return ui.Text("标签玩家") == "玩家列表 (在线:0)";
    }));
    hang_timer->Tick();
  }
  EXPECT_FALSE(hang.Hung());
  EXPECT_FALSE(app->Server().Control().StopPending());
  EXPECT_TRUE(app->Server().Process().IsRunning());
  // Without those answers the same server is hung.
  clock.Set(clock.NowMs() + 3 * 60000);
  hang_timer->Tick();
  EXPECT_TRUE(hang.Hung());
}

}  // namespace
}  // namespace vestrant
