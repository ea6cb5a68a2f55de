#include "server/watchdogs.h"

#include <gtest/gtest.h>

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
                              .free_memory_mb = [this] { return free_mb; }}) {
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

}  // namespace
}  // namespace vestrant
