// The real test server, started through the same `java -jar` line a user's
// server gets, in a temporary run directory.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/child_process.h"
#include "platform/fs.h"
#include "players/player_list.h"
#include "players/plugin_archive.h"
#include "server/console_output.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

class ServerEndToEnd : public ::testing::Test {
 protected:
  ServerEndToEnd()
      : run_dir(dir.Path()),
        settings(run_dir),
        text(ui, poster, timers),
        control(run_dir, settings, console, text, ui, poster, SystemClock(),
                ServerControl::Timers{.player_list = player_list_timer, .crash_watchdog = crash},
                players::CompanionPluginArchive()),
        players(run_dir, settings, ui, player_list_timer,
                PlayerList::Hooks{.send = [this](std::string_view t) { control.Send(t); },
                                  .append_console = [this](std::string_view t) { text.Append(t); },
                                  .refresh_monitor = nullptr,
                                  .server_started = [this] { return control.StatusRunning(); },
                                  .post = [this](std::function<void()> t) { poster.Post(std::move(t)); }}),
        dogs(ui, settings, timers, crash, alarm, restart_once,
             Watchdogs::Hooks{.is_running = [this] { return console.IsRunning(); },
                              .launch = [this] { control.Launch(); },
                              .send = [this](std::string_view t) { control.Send(t); },
                              .free_memory_mb = [this] { return free_mb; },
                              .stop_pending = [this] { return control.StopPending(); },
                              .append_console = [this](std::string_view t) { text.Append(t); }}) {
    // As the application wires it.
    restart_once.SetHandler([this] {
      if (console.IsRunning()) return;
      restart_once.Stop();
      dogs.AutomaticLaunch();
    });
    control.FilterLines(players.LineFilter());
  }

  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    ui.SetEnabled("开服", true);
  }

  void TearDown() override {
    if (auto child = console.Current(); child && child->IsRunning()) child->Terminate();
  }

  void UseServer(int port = 0) {
    PrepareServerDir(dir.Path(), "server.jar", port);
    ASSERT_TRUE(UseTestServer(settings));
  }

  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
    return poster.DrainUntil(done, timeout_ms);
  }
  bool ConsoleShows(const std::string& part, int timeout_ms = 60000) {
    return PumpUntil([&] { return text.Snapshot().find(part) != std::string::npos; }, timeout_ms);
  }
  bool Started() { return ConsoleShows("【已正常启动】"); }
  bool Stopped() {
    return PumpUntil([&] { return !console.IsRunning() && ui.Text("状态") == kStatusStopped && ui.IsEnabled("开服"); });
  }
  void Type(const std::string& command) {
    ui.SetText("命令框", command);
    control.OnCommandBoxKey(13);
  }

  TempDir dir;
  RunDir run_dir;
  Settings settings;
  ConsoleProcess console;
  FakeUi ui;
  TimerRegistry timers;
  QueuePoster poster;
  TickTimer player_list_timer{"玩家列表判断时钟", PlayerList::kPeriodMs};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  ConsoleText text;
  ServerControl control;
  PlayerList players;
  TickTimer alarm{"内存警报时钟", Watchdogs::kAlarmPeriodMs};
  TickTimer restart_once{"服务器重启时钟", 1000};
  long long free_mb = 1LL << 20;
  Watchdogs dogs;
};

TEST_F(ServerEndToEnd, StartsTranslatedTakesCommandsAndStops) {
  UseServer();
  control.Launch();
  ASSERT_TRUE(Started()) << text.Snapshot();
  const std::string shown = text.Snapshot();
  EXPECT_NE(shown.find("启动服务器参数：\"" + JavaExecutable() +
                       "\" -Xms32M -Xmx256M "
                       "-Djline.terminal=jline.UnsupportedTerminal -jar server.jar"),
            std::string::npos);
  EXPECT_NE(shown.find("启动Minecraft服务器版本：1.7.10"), std::string::npos);
  // A jar that names no Java keeps the one that started it.
  EXPECT_EQ(settings.Read(setting::kLastJava), JavaExecutable());
  EXPECT_EQ(settings.Read(setting::kLastJavaJar), "server.jar");
  EXPECT_NE(shown.find("正在启动服务器，启动控制台...."), std::string::npos);
  EXPECT_NE(shown.find("您可以输入 help 或者 ？ 来查看指令帮助"), std::string::npos);
  EXPECT_EQ(shown.find(" INFO]"), std::string::npos) << "every INFO is translated";
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));

  Type("say hello from the console");
  ASSERT_TRUE(ConsoleShows("【服务器】 hello from the console"));
  Type("op Steve");
  ASSERT_TRUE(ConsoleShows("已给予OP玩家为： Steve"));

  control.Stop();
  ASSERT_TRUE(Stopped());
  EXPECT_TRUE(ConsoleShows("保存主世界"));
  EXPECT_TRUE(ui.IsEnabled("开服"));
  EXPECT_EQ(ui.Text("状态"), kStatusStopped);
}

TEST_F(ServerEndToEnd, BusyPortGivesItsMessage) {
  BusyPort busy;
  UseServer(busy.Port());
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return !ui.notices.empty(); }));
  EXPECT_EQ(ui.notices[0], kPortInUseMessage);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_TRUE(Stopped());
  EXPECT_FALSE(ui.IsEnabled("关服")) << "nothing is left to stop";
}

TEST_F(ServerEndToEnd, CustomLineIsUsedWhole) {
  PrepareServerDir(dir.Path(), "custom-name.jar");
  // No launch settings at all: only the custom line can start this server.
  ASSERT_TRUE(settings.WriteCustomArgs("\"" + JavaExecutable() + "\" -Xmx200M -jar custom-name.jar nogui"));
  control.Launch();
  ASSERT_TRUE(Started()) << text.Snapshot();
  EXPECT_NE(text.Snapshot().find("用户自定义的启动参数为：\r\n\"" + JavaExecutable() + "\" -Xmx200M"),
            std::string::npos);
  EXPECT_EQ(settings.Read(setting::kLastJava), "") << "the user's own line is no Java the manager chose";
  control.Stop();
  ASSERT_TRUE(Stopped());
}

TEST_F(ServerEndToEnd, ForceKillEndsAServerThatIgnoresStop) {
  UseServer();
  control.Launch();
  ASSERT_TRUE(Started());
  Type("test-ignore-stop on");
  Type("say ready");
  ASSERT_TRUE(ConsoleShows("【服务器】 ready"));
  control.Stop();
  // Commands run in order: once this is answered, the stop has been read.
  Type("say after stop");
  ASSERT_TRUE(ConsoleShows("【服务器】 after stop"));
  ASSERT_TRUE(console.IsRunning()) << "the server ignores stop";
  ui.answers = {mb::kIdYes};
  control.ForceKill();
  ASSERT_TRUE(Stopped());
}

TEST_F(ServerEndToEnd, PlayerListFollowsJoinsAndKick) {
  UseServer();
  control.Launch();
  ASSERT_TRUE(Started());
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  Type("test-join Steve");
  Type("test-join Alex");
  Type("say joined");
  ASSERT_TRUE(ConsoleShows("【服务器】 joined"));
  // Each tick shows what the plugin wrote for the tick before.
  auto shows = [&](const std::vector<std::string>& names) {
    return PumpUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          player_list_timer.Tick();
          return ui.Items("列表框1") == names;
        },
        60000);
  };
  ASSERT_TRUE(shows({"Steve", "Alex"})) << ui.Text("标签玩家");
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:2)");

  ui.SetCurrentIndex("列表框1", 0);
  ui.menu_choices = {1};
  players.OnRightClick();
  ASSERT_TRUE(ConsoleShows("Steve lost connection"));
  ASSERT_TRUE(shows({"Alex"}));
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:1)");
  control.Stop();
  ASSERT_TRUE(Stopped());
}

// Servers with the plugin (both forms of its API) are asked through it;
// servers without it (both forms of the list reply) with their own "list".
// The replies to the manager's queries never show; the user's own "list" does.
TEST_F(ServerEndToEnd, PlayerListOfServersWithAndWithoutThePlugin) {
  struct Case {
    const char* options;
    bool server_list;
    const char* unknown_reply;  // as the console shows it
  };
  for (const Case& c :
       {Case{"--online-players=array", false, "您输入的指令错误"},
        Case{"--online-players=collection", false, "您输入的指令错误"}, Case{"--vanilla=1.7", true, "Unknown command"},
        Case{"--vanilla=1.13", true, "Unknown or incomplete command"}}) {
    SCOPED_TRACE(c.options);
    UseServer();
    WriteFile(dir.File("testserver.options"), std::string(c.options) + "\n");
    text.Set("");
    control.Launch();
    ASSERT_TRUE(Started()) << text.Snapshot();
    ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
    Type("test-join Alice");
    Type("test-join Bob");
    Type("say joined");
    ASSERT_TRUE(ConsoleShows("【服务器】 joined"));
    ASSERT_TRUE(PumpUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          player_list_timer.Tick();
          return ui.Items("列表框1") == std::vector<std::string>{"Alice", "Bob"};
        },
        60000))
        << ui.Text("标签玩家") << text.Snapshot();
    EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:2)");
    EXPECT_EQ(players.UsesServerList(), c.server_list);
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      player_list_timer.Tick();
    }
    Type("say quiet");
    ASSERT_TRUE(ConsoleShows("【服务器】 quiet"));
    // A prompt for each command typed and the one after start-up, none for
    // the manager's own queries.
    const std::string shown = text.Snapshot();
    std::size_t prompts = 0;
    for (std::size_t at = shown.find(">\r\n"); at != std::string::npos; at = shown.find(">\r\n", at + 1)) ++prompts;
    EXPECT_LE(prompts, 5u) << shown;
    EXPECT_EQ(text.Snapshot().find(c.unknown_reply), std::string::npos) << text.Snapshot();
    EXPECT_EQ(text.Snapshot().find("players online"), std::string::npos) << text.Snapshot();
    Type("list");
    EXPECT_TRUE(ConsoleShows("players online")) << text.Snapshot();
    EXPECT_TRUE(ConsoleShows("Alice, Bob"));
    control.Stop();
    ASSERT_TRUE(Stopped());
    control.JoinWorkers();
  }
}

TEST_F(ServerEndToEnd, CrashedServerIsRelaunchedByTheArmedWatchdog) {
  UseServer();
  settings.Guard().crash_restart = true;
  control.Launch();
  EXPECT_EQ(crash.Interval(), 3000);
  EXPECT_TRUE(ui.IsVisible("自动崩溃启动"));
  ASSERT_TRUE(Started());
  const auto first = console.GetProcessId();
  Type("test-crash 3");
  ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
  crash.Tick();
  ASSERT_TRUE(dogs.RelaunchDelay().Running());
  text.Set("");
  dogs.RelaunchDelay().Tick();  // the 3 s wait is over
  ASSERT_TRUE(Started()) << text.Snapshot();
  EXPECT_NE(console.GetProcessId(), first);
  dogs.OnCrashRestartToggled(false);
  control.Stop();
  ASSERT_TRUE(Stopped());
}

TEST_F(ServerEndToEnd, ServerThatCrashesAfterStartIsRelaunchedUntilTheGuard) {
  UseServer();
  WriteFile(dir.File("testserver.options"), "--crash-after-start=1\n");
  settings.Guard().crash_restart = true;
  control.Launch();
  int relaunch_waits = 0;
  while (!dogs.CrashGuardPaused() && relaunch_waits < 20) {
    ASSERT_TRUE(ConsoleShows("【已正常启动】")) << text.Snapshot();
    ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
    crash.Tick();
    if (!dogs.RelaunchDelay().Running()) continue;
    ++relaunch_waits;
    text.Set("");
    dogs.RelaunchDelay().Tick();  // the 3 s wait is over
  }
  EXPECT_EQ(control.LaunchNumber(), 6u) << "the first launch and five relaunches";
  EXPECT_EQ(ui.Text("自动崩溃启动"), "自动重启已暂停：服务器10分钟内连续崩溃5次");
  EXPECT_NE(text.Snapshot().find("自动重启已暂停"), std::string::npos);
  EXPECT_FALSE(crash.Running());
  EXPECT_FALSE(console.IsRunning());
}

TEST_F(ServerEndToEnd, LowMemoryWithRestartStopsAndRelaunchesUntilTheGuard) {
  UseServer();
  settings.Guard().memory_alarm = true;
  dogs.OnAlarmActionChosen(0);  // 重启服务器
  dogs.OnThresholdEdited("100");
  free_mb = 50;  // and it stays low
  control.Launch();
  while (!dogs.CrashGuardPaused() && control.LaunchNumber() < 10) {
    ASSERT_TRUE(ConsoleShows("【已正常启动】")) << text.Snapshot();
    alarm.Tick();
    alarm.Tick();  // a second tick while it saves sends nothing more
    ASSERT_TRUE(ConsoleShows("保存主世界"));
    ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
    text.Set("");
    restart_once.Tick();
  }
  EXPECT_EQ(control.LaunchNumber(), 6u) << "the first launch and five relaunches";
  EXPECT_TRUE(dogs.CrashGuardPaused());
  EXPECT_FALSE(restart_once.Running());
  EXPECT_FALSE(console.IsRunning());
}

TEST_F(ServerEndToEnd, ForceKillWithNoOwnServerAndNoRecordEndsNothing) {
  // A Java program of the user's, not started by the manager.
  PrepareServerDir(dir.Path(), "server.jar");
  std::shared_ptr<platform::ChildProcess> other =
      platform::ChildProcess::Start("\"" + JavaExecutable() + "\" -Xmx128M -jar server.jar", dir.Path(), 0);
  ASSERT_TRUE(other);
  ASSERT_FALSE(platform::PathExists(dir.File("vestrant.pid")));
  ui.answers = {mb::kIdYes};
  EXPECT_FALSE(control.ForceKill());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, kNothingToKillText);
  EXPECT_FALSE(other->WaitExit(500)) << "the user's program runs on";
  other->Terminate();
}

}  // namespace
}  // namespace vestrant
