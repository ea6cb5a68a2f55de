#include "server/watchdogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::TempDir;

class WatchdogsTest : public ::testing::Test {
 protected:
  WatchdogsTest()
      : run_dir(dir.Path()),
        settings(run_dir),
        dogs(ui, settings, timers, crash, alarm, restart_once,
             Watchdogs::Hooks{.is_running = [this] { return running; },
                              .launch = [this] { ++launches; },
                              .send = [this](std::string_view t) { sent.emplace_back(t); },
                              .free_memory_mb = [this] { return free_mb; },
                              .stop_pending = [this] { return stop_pending; },
                              .append_console = [this](std::string_view t) { console += t; },
                              .now_ms = [this] { return now; }}) {
    restart_once.SetHandler([this] {
      if (running) return;
      ++launches;
      restart_once.Stop();
    });
  }

  TempDir dir;
  RunDir run_dir;
  Settings settings;
  FakeUi ui;
  TimerRegistry timers;
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  TickTimer alarm{"内存警报时钟", Watchdogs::kAlarmPeriodMs};
  TickTimer restart_once{"服务器重启时钟", 1000};
  bool running = true;
  int launches = 0;
  long long free_mb = 4000;
  bool stop_pending = false;
  std::int64_t now = 0;
  std::string console;
  std::vector<std::string> sent;
  Watchdogs dogs;
};

TEST_F(WatchdogsTest, ServerThatExitsIsLaunchedAgainAfterTheWait) {
  crash.Start();
  crash.Tick();
  EXPECT_FALSE(dogs.RelaunchDelay().Running()) << "a running server is left alone";
  running = false;
  crash.Tick();
  EXPECT_EQ(dogs.RelaunchDelay().Interval(), 3000);
  EXPECT_EQ(launches, 0) << "the wait comes first";
  crash.Tick();  // a tick during the wait does not start a second one
  dogs.RelaunchDelay().Tick();
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(dogs.RelaunchDelay().Running());
}

TEST_F(WatchdogsTest, UncheckingDuringTheWaitCancelsTheRelaunch) {
  dogs.OnCrashRestartToggled(true);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kCrashRestart), "T");
  crash.Start();
  running = false;
  crash.Tick();
  dogs.OnCrashRestartToggled(false);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kCrashRestart), "F");
  EXPECT_FALSE(crash.Running());
  dogs.RelaunchDelay().Tick();
  EXPECT_EQ(launches, 0);
}

TEST_F(WatchdogsTest, LowMemoryWithRestartSendsStopAndRelaunchesAfterExit) {
  settings.Guard().memory_alarm = true;
  dogs.OnThresholdEdited("100");
  dogs.OnAlarmActionChosen(0);
  free_mb = 99;
  alarm.Tick();
  EXPECT_EQ(sent, std::vector<std::string>{"stop"});
  EXPECT_EQ(restart_once.Interval(), 1000);
  restart_once.Tick();
  EXPECT_EQ(launches, 0) << "still running";
  running = false;
  restart_once.Tick();
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(restart_once.Running());
}

TEST_F(WatchdogsTest, AlarmCases) {
  struct Case {
    bool checked;
    const char* threshold;
    long long free_mb;
    int selection;
    bool stop;
    bool restart;
  };
  for (Case c : {Case{false, "100", 10, 0, false, false}, Case{true, "100", 100, 0, false, false},
                 Case{true, "100", 10, 1, true, false}, Case{true, "abc", 0, 0, false, false},
                 Case{true, "200MB", 150, 0, true, true}, Case{true, "100", -1, 0, false, false}}) {
    sent.clear();
    restart_once.Stop();
    settings.Guard().memory_alarm = c.checked;
    dogs.OnThresholdEdited(c.threshold);
    dogs.OnAlarmActionChosen(c.selection);
    free_mb = c.free_mb;
    alarm.Tick();
    EXPECT_EQ(!sent.empty(), c.stop) << c.threshold << " " << c.free_mb;
    EXPECT_EQ(restart_once.Running(), c.restart) << c.threshold << " " << c.free_mb;
  }
}

TEST_F(WatchdogsTest, EnablingTheAlarmStoresItsSettingsAndStartsIt) {
  dogs.OnThresholdEdited("256");
  dogs.OnAlarmActionChosen(1);
  dogs.OnMemoryAlarmToggled(true);
  EXPECT_EQ(settings.ReadSetting(cfg::kMemory, cfg::kAlarmAction), "NORes");
  EXPECT_EQ(settings.ReadSetting(cfg::kMemory, cfg::kAlarmThreshold), "256");
  EXPECT_EQ(settings.ReadSetting(cfg::kMemory, cfg::kAlarmOn), "T");
  EXPECT_EQ(alarm.Interval(), 1000);
  dogs.OnMemoryAlarmToggled(false);
  EXPECT_EQ(settings.ReadSetting(cfg::kMemory, cfg::kAlarmOn), "F");
  EXPECT_FALSE(alarm.Running());
}

TEST_F(WatchdogsTest, AlarmSendsOneStopToARunningServerAndKeepsTheRestartPhase) {
  settings.Guard().memory_alarm = true;
  free_mb = 10;
  int restarts = 0;
  restart_once.SetIntervalListener([&](int ms) { restarts += ms > 0 ? 1 : 0; });
  alarm.Tick();
  EXPECT_EQ(sent, std::vector<std::string>{"stop"});
  stop_pending = true;  // as the server control records it
  for (int i = 0; i < 5; ++i) alarm.Tick();
  EXPECT_EQ(sent.size(), 1u) << "no stop again while one is pending";
  running = false;
  stop_pending = false;
  for (int i = 0; i < 5; ++i) alarm.Tick();
  EXPECT_EQ(sent.size(), 1u) << "a stopped server gets nothing";
  EXPECT_EQ(restarts, 1) << "the restart-once timer was started once, not restarted at every tick";
  restart_once.Tick();
  EXPECT_EQ(launches, 1);
}

TEST_F(WatchdogsTest, GuardAllowsTheLimitOfAutomaticLaunchesInTenMinutes) {
  struct Case {
    const char* limit;  // "ResLimit"; nullptr: no key
    int allowed;        // -1: no limit
  };
  for (Case c : {Case{nullptr, 5}, Case{"3", 3}, Case{"0", -1}, Case{"abc", 5}, Case{"-2", 5}, Case{"12", 12}}) {
    SCOPED_TRACE(c.limit ? c.limit : "(none)");
    if (c.limit) {
      ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kLaunchLimit, c.limit));
    }
    dogs.ResetCrashGuard();
    launches = 0;
    int launched = 0;
    while (launched < 100 && dogs.AutomaticLaunch()) ++launched;
    EXPECT_EQ(launches, launched);
    EXPECT_EQ(launched, c.allowed < 0 ? 100 : c.allowed);
    EXPECT_EQ(dogs.CrashGuardPaused(), c.allowed >= 0);
  }
}

TEST_F(WatchdogsTest, GuardCountsOnlyTheLastTenMinutesAndAManualStartResetsIt) {
  // Four launches every ten minutes, all night: never paused.
  for (int i = 0; i < 200; ++i) {
    now = i * (Watchdogs::kGuardWindowMs / 4 + 1);
    ASSERT_TRUE(dogs.AutomaticLaunch()) << i;
  }
  // Four of them within the last ten minutes: a fifth now, and no sixth.
  EXPECT_TRUE(dogs.AutomaticLaunch());
  EXPECT_FALSE(dogs.AutomaticLaunch()) << "five within ten minutes";
  const std::string text = "自动重启已暂停：服务器10分钟内连续崩溃5次";
  EXPECT_EQ(ui.Text("自动崩溃启动"), text);
  EXPECT_TRUE(ui.IsVisible("自动崩溃启动"));
  EXPECT_EQ(ui.notices, std::vector<std::string>{text});
  EXPECT_NE(console.find(text), std::string::npos);
  // Paused for good: later ticks and hours change nothing.
  now += 10 * Watchdogs::kGuardWindowMs;
  running = false;
  crash.Start();
  crash.Tick();
  EXPECT_FALSE(dogs.RelaunchDelay().Running());
  EXPECT_FALSE(dogs.AutomaticLaunch());
  dogs.ResetCrashGuard();
  EXPECT_EQ(ui.Text("自动崩溃启动"), "自动重新启动机制运行中....");
  EXPECT_TRUE(dogs.AutomaticLaunch());
}

TEST_F(WatchdogsTest, AnUnaskedEndStartsTheWaitOnlyWhileArmedAndPromisesOnlyWhatComes) {
  running = false;
  EXPECT_EQ(dogs.OnUnexpectedEnd(), -1) << "the watchdog is off";
  EXPECT_FALSE(dogs.RelaunchDelay().Running());

  crash.Start();
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kLaunchLimit, "2"));
  // Two relaunches are promised and come; the third would pause the guard instead.
  for (int promised : {3, 3, -1}) {
    EXPECT_EQ(dogs.OnUnexpectedEnd(), promised);
    ASSERT_TRUE(dogs.RelaunchDelay().Running());
    const int before = launches;
    dogs.RelaunchDelay().Tick();
    EXPECT_EQ(launches - before, promised < 0 ? 0 : 1);
  }
  EXPECT_TRUE(dogs.CrashGuardPaused());
  EXPECT_EQ(dogs.OnUnexpectedEnd(), -1);
  EXPECT_FALSE(dogs.RelaunchDelay().Running());
}

TEST_F(WatchdogsTest, LaunchesThatWaitForABackupAreNotCountedTillTheyHappen) {
  TimerRegistry own_timers;
  TickTimer own_crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  bool backup = true;
  std::vector<std::function<void()>> waiting;
  Watchdogs waits(ui, settings, own_timers, own_crash, alarm, restart_once,
                  Watchdogs::Hooks{.is_running = [this] { return running; },
                                   .launch = [this] { ++launches; },
                                   .send = [](std::string_view) {},
                                   .free_memory_mb = [] { return 4000LL; },
                                   .now_ms = [this] { return now; },
                                   .launch_waits =
                                       [&](std::function<void()> then) {
                                         if (backup) waiting.push_back(std::move(then));
                                         return backup;
                                       }});
  running = false;
  // A backup of an hour, the crash watchdog asking every few seconds.
  for (int i = 0; i < 1200; ++i) EXPECT_FALSE(waits.AutomaticLaunch());
  EXPECT_EQ(launches, 0);
  EXPECT_FALSE(waits.CrashGuardPaused()) << "nothing crashed";
  backup = false;
  waiting.front()();
  EXPECT_EQ(launches, 1) << "it comes once the backup has ended";
  // That one counts: four more, then the guard.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(waits.AutomaticLaunch());
  EXPECT_FALSE(waits.AutomaticLaunch());
  EXPECT_TRUE(waits.CrashGuardPaused());
  EXPECT_EQ(launches, 5);
  // One still waiting when the server runs again launches nothing.
  waits.ResetCrashGuard();
  running = true;
  waiting.back()();
  EXPECT_EQ(launches, 5);
}

TEST_F(WatchdogsTest, CheckingTheBoxAgainAfterThePauseResumesAtOnce) {
  struct Case {
    const char* what;
    bool pause, uncheck_first, resumes;
  } cases[] = {
      {"paused, checked again", true, false, true},
      {"paused, unchecked and checked", true, true, true},
      {"watching, unchecked and checked", false, true, true},
      {"not watching, unchecked and checked", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dogs.OnCrashRestartToggled(true);
    dogs.ResetCrashGuard();
    running = false;
    crash.Stop();
    if (c.pause) {
      crash.Start();
      while (dogs.AutomaticLaunch()) {
      }
      ASSERT_TRUE(dogs.CrashGuardPaused());
      ASSERT_FALSE(crash.Running());
    } else if (c.resumes) {
      crash.Start();  // armed by a launch
    }
    if (c.uncheck_first) {
      dogs.OnCrashRestartToggled(false);
      EXPECT_FALSE(crash.Running());
    }
    dogs.OnCrashRestartToggled(true);
    EXPECT_FALSE(dogs.CrashGuardPaused());
    EXPECT_EQ(crash.Running(), c.resumes);
    EXPECT_EQ(ui.IsVisible("自动崩溃启动"), c.resumes);
    EXPECT_EQ(ui.Text("自动崩溃启动"), "自动重新启动机制运行中....");
  }
}

}  // namespace
}  // namespace vestrant
