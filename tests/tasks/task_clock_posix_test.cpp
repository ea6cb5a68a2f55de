// Tasks at a time of day, on an injected clock in a time zone set by the
// test: runs, warnings, daylight-saving changes, and what an older manager's
// tick makes of the stored form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/fs.h"
#include "support/fake_clock.h"
#include "tasks/task_clock.h"
#include "tasks/task_editor.h"
#include "tasks/task_fixture.h"
#include "tasks/task_numbers.h"
#include "tasks/task_scheduler.h"

namespace vestrant {
namespace {

using testing::kSep;
using testing::TaskFixture;

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

std::int64_t Utc(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return static_cast<std::int64_t>(::timegm(&tm));
}

// The editor and the scheduler on one task file and one fake clock; every
// action is logged with the local time it ran at.
struct ClockFixture : TaskFixture {
  testing::FakeClock clock;
  TickTimer restart_once{"服务器重启时钟", 1000};
  std::vector<std::string> log;
  std::vector<std::int64_t> moments;  // of the log's entries
  TaskEditor editor{store, list, ui, pages};
  TaskScheduler scheduler{store,
                          list,
                          pages,
                          timers,
                          [this] { Log("launch"); },
                          [this](std::string_view text) {
                            Log("send " + std::string(text));
                            return true;
                          },
                          restart_once};

  ClockFixture() {
    scheduler.SetClock(clock);
    list.SetClock(clock);
    scheduler.SetStopServer([this] { Log("stop"); });
    scheduler.SetBackup([this] { Log("backup"); });
  }
  void Log(const std::string& what) {
    log.push_back(tasks::LocalCalendar::Text(clock.WallSeconds()).substr(5) + " " + what);
    moments.push_back(clock.WallSeconds());
  }
  // Saves a task through the editor page; `days` "13" is Monday and Wednesday.
  bool Save(const std::string& name, int function, int kind, const std::string& time, const std::string& days = "",
            const std::string& warnings = "", const std::string& command = "NULL") {
    ui.SetText("任务名字", name);
    ui.SetCurrentIndex("任务功能", function);
    ui.SetText("任务命令", command);
    ui.SetCurrentIndex("任务属性", kind);
    ui.SetText("计划任务时间", time);
    for (int d = 0; d < 7; ++d) ui.SetChecked(tasks::kDayBoxes[d], days.find(char('1' + d)) != std::string::npos);
    ui.SetText("提前提醒", warnings);
    ui.SetText("任务备注", "");
    return editor.Save();
  }
  // The manager started at `start`, then one tick a minute for `minutes`.
  void RunFrom(std::int64_t start, int minutes) {
    clock.SetWallSeconds(start);
    scheduler.Start();
    for (int i = 0; i < minutes; ++i) {
      clock.Advance(60000);
      scheduler.Tick();
    }
  }
};

TEST(TaskClockTest, DailyAndWeeklyRunAtTheirTimeOnly) {
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  ASSERT_TRUE(f.Save("1", tasks::kSendCommand, tasks::kDaily, "04:00", "", "", "say daily"));
  ASSERT_TRUE(f.Save("2", tasks::kBackupWorld, tasks::kWeekly, "23:30", "13"));  // Monday, Wednesday
  // Sunday 2025-06-01 12:00 local (UTC+2) to Sunday a week later.
  f.RunFrom(Utc(2025, 6, 1, 10, 0), 7 * 24 * 60);
  EXPECT_EQ(f.log, (std::vector<std::string>{
                       "06-02 04:00 send say daily", "06-02 23:30 backup", "06-03 04:00 send say daily",
                       "06-04 04:00 send say daily", "06-04 23:30 backup", "06-05 04:00 send say daily",
                       "06-06 04:00 send say daily", "06-07 04:00 send say daily", "06-08 04:00 send say daily"}));
  EXPECT_EQ(f.List(), "1" + kSep + "2" + kSep) << "they stay listed";
  EXPECT_EQ(f.Key("1", "Time"), "999999999") << "not counted down";
}

// Around a change of the clocks a run comes once; a time the clock skips
// runs at the first minute after the skip.
TEST(TaskClockTest, DaylightSavingChangesRunEachDayOnce) {
  struct Case {
    const char* zone;
    const char* time;
    std::int64_t start;
    std::vector<std::string> runs;
    std::int64_t first_moment;  // of the first run
  };
  const Case cases[] = {
      {"Europe/Berlin",
       "02:30",
       Utc(2025, 3, 29, 12, 0),
       {"03-30 03:00 send x", "03-31 02:30 send x"},
       Utc(2025, 3, 30, 1, 0)},
      {"Europe/Berlin",
       "02:30",
       Utc(2025, 10, 25, 12, 0),
       {"10-26 02:30 send x", "10-27 02:30 send x"},
       Utc(2025, 10, 26, 0, 30)},  // the first of the two 02:30s
      {"Europe/Berlin",
       "04:00",
       Utc(2025, 3, 29, 12, 0),
       {"03-30 04:00 send x", "03-31 04:00 send x"},
       Utc(2025, 3, 30, 2, 0)},
      {"America/New_York",
       "02:15",
       Utc(2025, 3, 8, 17, 0),
       {"03-09 03:00 send x", "03-10 02:15 send x"},
       Utc(2025, 3, 9, 7, 0)},
      {"America/New_York",
       "01:30",
       Utc(2025, 11, 1, 17, 0),
       {"11-02 01:30 send x", "11-03 01:30 send x"},
       Utc(2025, 11, 2, 5, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.time);
    ScopedTimeZone zone(c.zone);
    ClockFixture f;
    ASSERT_TRUE(f.Save("1", tasks::kSendCommand, tasks::kDaily, c.time, "", "", "x"));
    f.RunFrom(c.start, 48 * 60);
    EXPECT_EQ(f.log, c.runs);
    ASSERT_FALSE(f.moments.empty());
    EXPECT_EQ(f.moments[0], c.first_moment);
  }
}

TEST(TaskClockTest, WarningsComeGreatestFirstThenTheStopOrRestart) {
  struct Case {
    int function;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {tasks::kRestartServer,
       {"03-10 03:50 send say 服务器将在 10 分钟后重启", "03-10 03:55 send say 服务器将在 5 分钟后重启",
        "03-10 03:59 send say 服务器将在 1 分钟后重启", "03-10 04:00 stop"}},
      {tasks::kStopServer,
       {"03-10 03:50 send say 服务器将在 10 分钟后关闭", "03-10 03:55 send say 服务器将在 5 分钟后关闭",
        "03-10 03:59 send say 服务器将在 1 分钟后关闭", "03-10 04:00 stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    ScopedTimeZone zone("Europe/Berlin");
    ClockFixture f;
    ASSERT_TRUE(f.Save("1", c.function, tasks::kDaily, "04:00", "", "1,10,5"));
    EXPECT_EQ(f.Key("1", "Warn"), "10,5,1");
    f.RunFrom(Utc(2025, 3, 10, 2, 40), 30);  // 03:40 to 04:10 local
    EXPECT_EQ(f.log, c.log);
    EXPECT_EQ(f.restart_once.Running(), c.function == tasks::kRestartServer);
  }
  // Started after the first warning: the later ones and the run still come,
  // the missed one is not sent late.
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  ASSERT_TRUE(f.Save("1", tasks::kStopServer, tasks::kDaily, "04:00", "", "10,5,1"));
  f.RunFrom(Utc(2025, 3, 10, 2, 52), 10);
  EXPECT_EQ(f.log, (std::vector<std::string>{"03-10 03:55 send say 服务器将在 5 分钟后关闭",
                                             "03-10 03:59 send say 服务器将在 1 分钟后关闭", "03-10 04:00 stop"}));
}

TEST(TaskClockTest, RunsMissedWhileNotRunningOrAsleepAreNotMadeUp) {
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  ASSERT_TRUE(f.Save("1", tasks::kRestartServer, tasks::kDaily, "04:00"));
  // Started at 04:30: today's 04:00 has passed.
  f.RunFrom(Utc(2025, 3, 10, 3, 30), 60);
  EXPECT_TRUE(f.log.empty());
  // The computer slept from 03:55 to 06:00 the next day.
  f.clock.SetWallSeconds(Utc(2025, 3, 11, 2, 55));
  f.scheduler.Tick();
  f.clock.SetWallSeconds(Utc(2025, 3, 11, 5, 0));
  f.scheduler.Tick();
  EXPECT_TRUE(f.log.empty());
  // A tick a few minutes late still runs it, once.
  f.clock.SetWallSeconds(Utc(2025, 3, 12, 2, 58));
  f.scheduler.Tick();
  f.clock.SetWallSeconds(Utc(2025, 3, 12, 3, 4));
  f.scheduler.Tick();
  f.clock.SetWallSeconds(Utc(2025, 3, 12, 3, 5));
  f.scheduler.Tick();
  EXPECT_EQ(f.log, std::vector<std::string>{"03-12 04:04 stop"});
}

TEST(TaskClockTest, TheEditorChecksAndStoresATimeOfDay) {
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  f.clock.SetWallSeconds(Utc(2025, 3, 29, 12, 0));  // a Saturday
  struct Bad {
    int kind;
    const char* time;
    const char* days;
    const char* warnings;
    std::string_view box;
  };
  const Bad bad[] = {
      {tasks::kDaily, "24:00", "", "", tasks::kClockTimeErrorText},
      {tasks::kDaily, "30", "", "", tasks::kClockTimeErrorText},
      {tasks::kWeekly, "04:00", "", "", tasks::kNoWeekdayText},
      {tasks::kDaily, "04:00", "", "10,x", tasks::kWarningErrorText},
      {tasks::kDaily, "04:00", "", "0", tasks::kWarningErrorText},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.time);
    f.ui.boxes.clear();
    EXPECT_FALSE(f.Save("1", tasks::kRestartServer, b.kind, b.time, b.days, b.warnings));
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, b.box);
    EXPECT_FALSE(f.FileExists());
  }
  // Full-width digits and colon; warnings of a command task are not kept.
  ASSERT_TRUE(f.Save("1", tasks::kRestartServer, tasks::kDaily,
                     "\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x9A\xEF\xBC\x93\xEF\xBC\x90", "", "5"));
  ASSERT_TRUE(f.Save("2", tasks::kSendCommand, tasks::kWeekly, "4:00", "13", "5", "list"));
  const std::pair<const char*, const char*> keys1[] = {
      {"GN", "3"},     {"SX", "2"},  {"Time", "999999999"}, {"Time2", "999999999"},
      {"At", "02:30"}, {"Days", ""}, {"Warn", "5"}};
  for (const auto& [key, value] : keys1) EXPECT_EQ(f.Key("1", key), value) << key;
  EXPECT_EQ(f.Key("2", "SX"), "3");
  EXPECT_EQ(f.Key("2", "At"), "04:00");
  EXPECT_EQ(f.Key("2", "Days"), "1,3");
  EXPECT_EQ(f.Key("2", "Warn"), "");
  // The list shows the next run; 02:30 does not exist on 2025-03-30.
  EXPECT_EQ(f.ui.Items("超级列表框1"),
            (std::vector<std::string>{
                "1\t重启服务器(自动关服再重启,切勿开启自动重启机制)\t2025-03-30 03:00\t每天定时 02:30\t",
                "2\t执行指令:list\t2025-03-31 04:00\t每周定时 一、三 04:00\t"}));
  // A time that cannot be read says so and never runs.
  f.store.Write("2", "At", "soon");
  f.list.RefreshTaskList();
  EXPECT_EQ(f.ui.Items("超级列表框1")[1], "2\t执行指令:list\t时间设置有误\t每周定时\t");
  f.RunFrom(Utc(2025, 3, 30, 1, 55), 3 * 24 * 60);
  for (const std::string& entry : f.log) EXPECT_EQ(entry.find("list"), std::string::npos) << entry;
}

TEST(TaskClockTest, TheEditorShowsTheControlsOfTheKind) {
  ClockFixture f;
  struct Case {
    int function, kind;
    bool days, warnings;
    const char* group;
  };
  const Case cases[] = {
      {tasks::kRestartServer, tasks::kDaily, false, true, "每天定时任务时间设置"},
      {tasks::kStopServer, tasks::kWeekly, true, true, "每周定时任务时间设置"},
      {tasks::kSendCommand, tasks::kWeekly, true, false, "每周定时任务时间设置"},
      {tasks::kRestartServer, tasks::kPeriodic, false, false, "周期性任务时间设置"},
      {tasks::kStartServer, tasks::kDaily, false, false, "每天定时任务时间设置"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.function) + "/" + std::to_string(c.kind));
    f.ui.SetCurrentIndex("任务功能", c.function);
    f.ui.SetCurrentIndex("任务属性", c.kind);
    f.editor.OnKindChanged(c.kind);
    f.editor.OnFunctionChanged(c.function);
    EXPECT_EQ(f.ui.Text("T1"), c.group);
    for (ControlId day : tasks::kDayBoxes) EXPECT_EQ(f.ui.IsVisible(day), c.days);
    EXPECT_EQ(f.ui.IsVisible("提前提醒"), c.warnings);
    EXPECT_EQ(f.ui.IsVisible("提前提醒标签"), c.warnings);
  }
}

// A tick with only tasks at a time of day that are not due writes nothing.
TEST(TaskClockTest, ATickWithNothingDueLeavesTheFileAlone) {
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  ASSERT_TRUE(f.Save("1", tasks::kRestartServer, tasks::kDaily, "04:00", "", "10"));
  const std::string before = f.FileText();
  platform::SetWriteFailureForTesting("MCtime.cfg");
  f.RunFrom(Utc(2025, 3, 10, 10, 0), 30);
  platform::SetWriteFailureForTesting("");
  EXPECT_TRUE(f.ui.boxes.empty());
  EXPECT_EQ(f.FileText(), before);
}

// The scheduler's tick as it was before tasks at a time of day, as an older
// manager runs it: every key read from the file, "Time" read by ToInt, a
// task whose "SX" it does not know left due.
void OlderManagerTick(TaskStore& store, TaskList& list, std::vector<std::string>& log) {
  if (!store.Exists()) return;
  const std::vector<std::string> names = store.ReadTaskNames();
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const long long left = ToInt(store.Read(name, "Time"));
    if (left > 1) {
      store.Write(name, "Time", std::to_string(left - 1));
      continue;
    }
    switch (ToInt(store.Read(name, "GN"))) {
      case 0:
        log.push_back("send " + store.Read(name, "CMD"));
        break;
      case 1:
        log.push_back("launch");
        break;
      case 2:
      case 3:
        log.push_back("stop");
        break;
      case 4:
        log.push_back("backup");
        break;
      default:
        break;
    }
    switch (ToInt(store.Read(name, "SX"))) {
      case 0:
        list.RemoveTaskByName(name);
        break;
      case 1:
        store.Write(name, "Time", store.Read(name, "Time2"));
        break;
      default:
        break;
    }
  }
}

TEST(TaskClockTest, AnOlderManagerNeverRunsATaskAtATimeOfDay) {
  ScopedTimeZone zone("Europe/Berlin");
  ClockFixture f;
  for (int function = 0; function <= tasks::kBackupWorld; ++function) {
    ASSERT_TRUE(f.Save(std::to_string(2 * function + 1), function, tasks::kDaily, "04:00", "", "5", "say x"));
    ASSERT_TRUE(f.Save(std::to_string(2 * function + 2), function, tasks::kWeekly, "04:00", "1234567", "", "say y"));
  }
  constexpr int kTicks = 30;
  std::vector<std::string> older_log;
  for (int i = 0; i < kTicks; ++i) OlderManagerTick(f.store, f.list, older_log);
  EXPECT_TRUE(older_log.empty());
  EXPECT_EQ(f.store.ReadTaskNames().size(), 10u);
  // It counts "Time" down by one a tick and acts only at 1 or less: nearly a
  // billion minutes away.
  for (const std::string& name : f.store.ReadTaskNames()) {
    EXPECT_EQ(ToInt(f.Key(name, "Time")), 999999999 - kTicks) << name;
  }

  // This manager still runs them at their time, whatever the older one left.
  f.RunFrom(Utc(2025, 3, 10, 2, 54), 7);  // 03:54 to 04:01 local
  EXPECT_EQ(f.log.size(), 2u + 10u) << "the stop's and the restart's warnings, then ten runs";

  // What the form avoids: a clock task stored due, as a naive form would,
  // runs at every tick of the older manager.
  f.SetFile(TaskFixture::ListSection("9" + kSep) + TaskFixture::Task("9", "3", "2", "NULL", "0", "0") + "At=04:00\n");
  older_log.clear();
  for (int i = 0; i < 3; ++i) OlderManagerTick(f.store, f.list, older_log);
  EXPECT_EQ(older_log, (std::vector<std::string>{"stop", "stop", "stop"}));
}

}  // namespace
}  // namespace vestrant
