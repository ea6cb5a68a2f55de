// The manager left alone for a night (eight hours of its timers, run by a
// test clock as the event loop runs them): a jar that is missing, a server
// that dies at every start, free memory below the alarm's threshold. Message
// boxes stay open while the timers keep firing inside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/backup/backup_feature.h"
#include "app/console/console_feature.h"
#include "app/tasks/tasks_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "base/bytes.h"
#include "config/settings_controls.h"
#include "platform/fs.h"
#include "server/console_output.h"
#include "server/console_page.h"
#include "tasks/archive_name.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/process_probe.h"
#include "support/temp_dir.h"
#include "support/timer_driver.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

const std::string kChild = VESTRANT_TEST_CHILD;
constexpr std::int64_t kNightMs = 8LL * 60 * 60 * 1000;

bool WaitReal(const std::function<bool()>& done, int timeout_ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class NightTest : public ::testing::Test {
 protected:
  NightTest() : app(RunDir(dir.Path()), ui, poster, clock), driver(app.Timers().All(), clock, poster) {
    ui.SetEnabled("开服", true);
  }

  void TearDown() override {
    if (auto child = app.Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app.Server().Control().JoinWorkers();
  }

  void CheckCrashRestart() {
    app.Watchdog().Guard().OnCrashRestartToggled(true);
    ui.SetChecked(settings_ui::kCrashRestart, true);
  }
  void UseCustomLine(const std::string& args) {
    ASSERT_TRUE(app.GetSettings().WriteCustomArgs("\"" + kChild + "\" " + args));
  }
  // Each box stays open that long, its nested loop running the timers.
  void BoxesStayOpen(std::int64_t ms) {
    ui.while_box_open = [this, ms] { driver.Advance(ms); };
  }
  // After each tick the server's own time passes: a child on its way out
  // is given the real time to go, and its last updates reach the window.
  void LetChildrenEnd(std::function<bool()> ending) {
    driver.after_tick = [this, ending] {
      if (!app.Server().Process().IsRunning() || !ending()) return;
      ASSERT_TRUE(WaitReal([&] { return !app.Server().Process().IsRunning(); }));
      ASSERT_TRUE(WaitReal([&] {
        poster.Drain();
        return app.Server().Control().AllWorkersDone();
      }));
      poster.Drain();
    };
  }
  // A world big enough that archiving it takes a while by the real clock.
  void MakeBigWorld() {
    std::string region(24u << 20, '\0');
    std::uint32_t x = 12345;
    for (char& c : region) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    ASSERT_TRUE(platform::MakeDirectory(dir.File("world")) && platform::MakeDirectory(dir.File("world/region")));
    WriteFile(dir.File("world/level.dat"), "level");
    WriteFile(dir.File("world/region/r.0.0.mca"), region);
  }
  bool Paused() const { return ui.Text("自动崩溃启动") == Watchdogs::PausedText(5); }
  void ExpectPausedAndSaidSo() {
    EXPECT_TRUE(Paused()) << ui.Text("自动崩溃启动");
    EXPECT_TRUE(ui.IsVisible("自动崩溃启动"));
    EXPECT_EQ(ui.IsChecked("重启机制"), app.GetSettings().Guard().crash_restart) << "the user's choice stays";
    ASSERT_FALSE(ui.notices.empty());
    EXPECT_EQ(ui.notices.back(), "自动重启已暂停：服务器10分钟内连续崩溃5次");
    EXPECT_NE(app.Server().Text().Snapshot().find("自动重启已暂停：服务器10分钟内连续崩溃5次"), std::string::npos);
    EXPECT_FALSE(app.Shared().crash_watchdog.Running());
    EXPECT_FALSE(app.Shared().restart_once.Running());
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  ManualClock clock;
  Application app;
  TimerDriver driver;
};

TEST_F(NightTest, MissingJarOfAnAutomaticLaunchIsANoticeAndTheGuardEndsTheRelaunches) {
  // What starts relaunching: the crash watchdog of an earlier launch (it
  // stays armed: a notice after each relaunch, five, then the guard), or a
  // scheduled restart's restart-once timer (stopped before its launch: one).
  struct Case {
    const char* what;
    TickTimer& timer;
    std::size_t notices;
    bool paused;
  };
  auto missing_jar_notices = [this] {
    return std::count_if(ui.notices.begin(), ui.notices.end(),
                         [](const std::string& n) { return n.find("\"server.jar\"未找到") != std::string::npos; });
  };
  BoxesStayOpen(kNightMs);  // were a box to open, no one would come to close it
  for (const Case& c : {Case{"restart-once", app.Shared().restart_once, 1, false},
                        Case{"crash watchdog", app.Shared().crash_watchdog, 5, true}}) {
    SCOPED_TRACE(c.what);
    ui.notices.clear();
    ASSERT_TRUE(app.GetSettings().WriteSetting(cfg::kMain, cfg::kName, "server.jar"));  // not there
    CheckCrashRestart();
    c.timer.Start();
    driver.Advance(kNightMs);
    EXPECT_TRUE(ui.boxes.empty()) << "no box waits for a person";
    EXPECT_EQ(missing_jar_notices(), static_cast<std::ptrdiff_t>(c.notices));
    EXPECT_NE(app.Server().Text().Snapshot().find("\"server.jar\"未找到"), std::string::npos) << "said in 信息EX";
    if (c.paused) ExpectPausedAndSaidSo();
    EXPECT_EQ(Paused(), c.paused);
  }
  // A manual 开服 starts the count again, and asks its own box.
  ui.while_box_open = nullptr;
  app.Server().LaunchAsked();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("\"server.jar\"未找到"), std::string::npos);
  EXPECT_EQ(ui.Text("自动崩溃启动"), "自动重新启动机制运行中....");
}

TEST_F(NightTest, AUserBoxLeftOpenAllNightHoldsNoAutomationBack) {
  ASSERT_TRUE(app.GetSettings().WriteSetting(cfg::kMain, cfg::kName, "server.jar"));
  CheckCrashRestart();
  app.Shared().crash_watchdog.Start();
  BoxesStayOpen(kNightMs);
  const std::int64_t start = clock.NowMs();
  app.Server().LaunchAsked();  // the user's own 开服: its box stays open all night
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_GE(clock.NowMs() - start, kNightMs) << "the night passed inside the box";
  // Inside it the watchdog went on relaunching, with notices, until the guard.
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 0u) << "no server could start: no jar";
  EXPECT_EQ(std::count_if(ui.notices.begin(), ui.notices.end(),
                          [](const std::string& n) { return n.find("\"server.jar\"未找到") != std::string::npos; }),
            5);
  EXPECT_EQ(ui.most_open_boxes, 1) << "never a box inside a box";
  ExpectPausedAndSaidSo();
}

// A player says the port-in-use text, then the server crashes: the relaunch
// comes on time. The relaunched server's own port-in-use line is a notice,
// and the watchdog runs on.
TEST_F(NightTest, ChatCarryingThePortLineHoldsNothingAndTheRealOneIsANotice) {
  bool box_opened = false;
  ui.while_box_open = [&] {
    box_opened = true;
    driver.Advance(kNightMs);  // no one there to close it
  };
  auto ended = [this] {
    ASSERT_TRUE(WaitReal([&] {
      poster.Drain();
      return !app.Server().Process().IsRunning() && app.Server().Control().AllWorkersDone();
    }));
    poster.Drain();
  };
  CheckCrashRestart();
  UseCustomLine(
      "text \"[12:00:00] [Server thread/INFO]: <Steve> Perhaps a server is already running on that port?\\n\"");
  app.Server().LaunchAsked();
  ended();  // the crash
  EXPECT_TRUE(ui.notices.empty());
  UseCustomLine("text \"[12:00:00] [Server thread/WARN]: Perhaps a server is already running on that port?\\n\"");
  // The wait begins at the crash, as its console line promises.
  driver.Advance(Watchdogs::kRelaunchWaitMs);
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 2u) << "relaunched once the wait from the crash is over";
  ended();
  EXPECT_FALSE(box_opened);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ui.notices.size(), 1u);
  EXPECT_EQ(ui.notices[0], kPortInUseMessage);
  EXPECT_NE(app.Server().Text().Snapshot().find(std::string(kPortInUseMessage)), std::string::npos);
  EXPECT_TRUE(app.Shared().crash_watchdog.Running());
  driver.Advance(Watchdogs::kRelaunchWaitMs);
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 3u) << "and relaunches again";
  ended();
}

TEST_F(NightTest, ServerThatDiesAtEveryStartIsRelaunchedFiveTimesThenLeft) {
  UseCustomLine("exit 1");
  CheckCrashRestart();
  const std::int64_t handles = OpenHandleCount();
  const std::int64_t threads = ThreadCount();
  app.Server().LaunchAsked();
  LetChildrenEnd([] { return true; });
  driver.Advance(kNightMs);
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 6u) << "the manual launch and five automatic ones";
  EXPECT_TRUE(ui.boxes.empty());
  ExpectPausedAndSaidSo();
  app.Server().Control().JoinWorkers();
  EXPECT_TRUE(WaitReal([&] { return ThreadCount() <= threads; })) << ThreadCount() << " > " << threads;
  EXPECT_LE(OpenHandleCount(), handles + 2 + kOpenHandleSlack) << "the pipes of the last server only";

  // Unchecking and checking 重启机制 starts the count again and the
  // watchdog at once: five more automatic launches, nobody asking.
  app.Watchdog().Guard().OnCrashRestartToggled(false);
  app.Watchdog().Guard().OnCrashRestartToggled(true);
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(app.Shared().crash_watchdog.Running());
  driver.Advance(60000);
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 11u);
  EXPECT_TRUE(Paused());
}

TEST_F(NightTest, LowMemoryStopsOnceAndRelaunchesUntilTheGuard) {
  const std::string stdin_copy = dir.File("stdin.txt");
  UseCustomLine("echo \"" + stdin_copy + "\"");  // ends at "stop"
  GuardState& guard = app.GetSettings().Guard();
  guard.memory_alarm = true;
  guard.alarm_restarts = true;          // 重启服务器
  guard.alarm_threshold = "999999999";  // more than any machine has free
  app.Shared().memory_alarm.Start();
  const std::int64_t threads = ThreadCount();
  app.Server().LaunchAsked();
  LetChildrenEnd([this] { return app.Server().Control().StopPending(); });
  driver.Advance(kNightMs);
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 6u) << "stopped and relaunched five times, then left stopped";
  EXPECT_FALSE(app.Server().Process().IsRunning());
  const std::string received = ReadFile(stdin_copy);
  EXPECT_TRUE(received.ends_with("stop\r\n")) << received;
  EXPECT_EQ(received.find("stop"), received.size() - 6) << "one stop per server, however long it takes to go";
  EXPECT_TRUE(ui.boxes.empty());
  ExpectPausedAndSaidSo();
  app.Server().Control().JoinWorkers();
  EXPECT_TRUE(WaitReal([&] { return ThreadCount() <= threads; }));
}

// One night with a world backup in the middle of everything: the server
// crashes while a backup runs and a start task falls due, the memory alarm
// and a typed "stop" come during the next, and the exit during a third.
// The test server (it keeps what it reads and ends at "stop") never confirms
// "save-all flush": a backup waits for it by the test clock.
TEST_F(NightTest, ABackupThroughACrashAStartTaskTheMemoryAlarmAndTheExit) {
  MakeBigWorld();
  const auto input = [this](int launch) { return dir.File("stdin" + std::to_string(launch) + ".txt"); };
  const auto server_for = [&](int launch) { UseCustomLine("echo \"" + input(launch) + "\""); };
  const auto console = [this] { return app.Server().Text().Snapshot(); };
  // What the server read, without the player list's queries.
  const auto read_by = [&](int launch) {
    std::string out;
    for (const std::string& line : Split(ReadFile(input(launch)), "\r\n")) {
      if (!line.empty() && line != "vestrantplayerlist") out += line + "\n";
    }
    return out;
  };
  const auto says = [&](const std::string& text) { return console().find(text) != std::string::npos; };
  // The backup in its wait for the save confirmation.
  const auto backup_waiting = [&](int launch) {
    return WaitReal([&] { return ReadFile(input(launch)).find("save-all flush\r\n") != std::string::npos; });
  };
  // The manager's timers while the backup runs: a second each, paced by the real clock.
  const auto while_backing_up = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (app.Backup().Backup().IsRunning()) {
      ASSERT_LT(std::chrono::steady_clock::now(), end);
      driver.Advance(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    driver.Advance(1000);
  };
  const auto running = [&] {
    return WaitReal([&] {
      driver.Advance(100);
      return app.Server().Process().IsRunning();
    });
  };
  LetChildrenEnd([this] { return app.Server().Control().StopPending(); });
  CheckCrashRestart();
  app.Tasks().Tasks().Scheduler().Start();

  // 1. A crash during a backup, and a start task due meanwhile: one launch
  // once the backup has ended, and no crash counted for the waits.
  server_for(1);
  app.Server().LaunchAsked();
  ASSERT_TRUE(running());
  server_for(2);
  ASSERT_TRUE(app.Backup().Backup().Start());
  ASSERT_TRUE(backup_waiting(1));
  WriteFile(dir.File("MCtime.cfg"),
            "[VestrantEXcko]\nName=1\\\\\\///\n[1]\nGN=1\nSX=0\nCMD=NULL\nTime=1\nBZ=\nTime2=1\n");
  app.Server().Process().Current()->Terminate();
  ASSERT_TRUE(WaitReal([&] { return !app.Server().Process().IsRunning(); }));
  while_backing_up();
  ASSERT_TRUE(running());
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 2u) << console();
  EXPECT_TRUE(says("服务器已经关闭，直接打包。")) << console();
  EXPECT_TRUE(says("正在备份世界，备份完成后再开启服务器。")) << "the launch was asked for during the backup";
  EXPECT_TRUE(says("世界备份已结束，现在开启服务器。")) << console();
  EXPECT_FALSE(says("不能重复开启")) << "the start task waited too";
  EXPECT_EQ(IniFile(dir.File("MCtime.cfg")).Read("1", "GN"), "") << "the one-time start task has run";
  EXPECT_FALSE(Paused());
  const std::vector<std::string> archives = platform::ListDirectory(dir.File("backups"));
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_TRUE(IsArchiveOf(archives[0], "world", ServerTag(dir.Path()))) << archives[0];
  EXPECT_TRUE(ParseArchiveName(archives[0])->complete) << archives[0];

  // 2. The memory alarm's stop and a typed one during a backup: one stop,
  // after "save-on"; then the alarm's restart.
  server_for(3);
  ASSERT_TRUE(app.Backup().Backup().Start());
  ASSERT_TRUE(backup_waiting(2));
  GuardState& guard = app.GetSettings().Guard();
  guard.alarm_restarts = true;
  guard.alarm_threshold = "999999999";  // more than any machine has free
  app.Watchdog().Guard().OnMemoryAlarmToggled(true);
  ui.SetText(console_page::kCommandBox, "stop");
  app.Server().SendFromCommandBox();
  EXPECT_EQ(ui.Text(console_page::kCommandBox), "");
  EXPECT_TRUE(says("正在备份世界，备份完成后再关闭服务器。")) << console();
  while_backing_up();
  app.Watchdog().Guard().OnMemoryAlarmToggled(false);
  ASSERT_TRUE(running());
  EXPECT_EQ(read_by(2), "save-off\nsave-all flush\nsave-on\nstop\n");
  EXPECT_TRUE(says("60秒内没有收到服务器的保存确认")) << console();
  EXPECT_TRUE(says("世界备份已结束，现在关闭服务器。")) << console();
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 3u);

  // 3. The exit during a backup: closing again cancels it, saving is on
  // again before the stop, and the manager ends.
  ASSERT_TRUE(app.Backup().Backup().Start());
  ASSERT_TRUE(backup_waiting(3));
  ui.boxes.clear();
  ui.answers = {mb::kIdOk};
  app.GetShell().OnCloseControl();
  driver.Advance(3000);
  EXPECT_NE(ui.notices.back().find("如不想再等，请再次点击关闭。"), std::string::npos) << ui.notices.back();
  EXPECT_EQ(read_by(3), "save-off\nsave-all flush\n");
  ui.answers = {mb::kIdYes};
  app.GetShell().OnCloseControl();
  while_backing_up();
  ASSERT_TRUE(WaitReal([&] {
    driver.Advance(Shell::kExitPollMs);
    return !ui.ended_with.empty();
  }));
  // Saving on again first; then the exit's stops, and nothing else.
  const std::string last = read_by(3);
  EXPECT_TRUE(last.starts_with("save-off\nsave-all flush\nsave-on\nstop\n")) << last;
  EXPECT_EQ(last.find_first_not_of("stop\n", 32), std::string::npos) << last;
  EXPECT_TRUE(says("世界备份失败：备份已取消。")) << console();
  EXPECT_EQ(ui.boxes.size(), 2u) << "the exit's question and the offer to stop waiting";
  EXPECT_EQ(platform::ListDirectory(dir.File("backups")).size(), 1u) << "the cut-short backups left nothing";
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 3u);
  EXPECT_FALSE(Paused());
}

TEST_F(NightTest, AStopAskedWhileALaunchWaitsForTheBackupDropsTheLaunch) {
  MakeBigWorld();
  UseCustomLine("exit 0");
  ASSERT_TRUE(app.Backup().Backup().Start());
  app.Server().Launch();  // as a start task would
  EXPECT_FALSE(app.Server().Process().IsRunning());
  app.Server().Stop();
  ASSERT_TRUE(WaitReal([&] {
    poster.Drain();
    return !app.Backup().Backup().IsRunning();
  }));
  driver.Advance(10000);
  const std::string console = app.Server().Text().Snapshot();
  EXPECT_NE(console.find("正在备份世界，备份完成后再开启服务器。"), std::string::npos) << console;
  EXPECT_NE(console.find("已取消等待中的开启服务器。"), std::string::npos) << console;
  EXPECT_EQ(console.find("现在开启服务器"), std::string::npos) << console;
  EXPECT_EQ(app.Server().Control().LaunchNumber(), 0u);
}

}  // namespace
}  // namespace vestrant
