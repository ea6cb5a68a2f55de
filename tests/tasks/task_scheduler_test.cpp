#include "tasks/task_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fs.h"
#include "server/console_process.h"
#include "tasks/task_fixture.h"

namespace vestrant {
namespace {

using testing::kSep;
using testing::ReadFile;
using testing::TaskFixture;

// The scheduler with its actions recorded in one log, in the order they ran.
struct SchedulerFixture : TaskFixture {
  std::vector<std::string> log;
  TickTimer restart_once{"服务器重启时钟", 1000};
  TaskScheduler scheduler{store,
                          list,
                          pages,
                          timers,
                          [this] { log.push_back("launch"); },
                          [this](std::string_view text) {
                            log.push_back("send " + std::string(text));
                            return true;
                          },
                          restart_once};
};

TEST(TaskSchedulerTest, TimerIsTheMinuteTimer) {
  SchedulerFixture f;
  EXPECT_EQ(f.scheduler.Timer().Name(), "计划任务时钟");
  EXPECT_FALSE(f.scheduler.Timer().Running());
  f.scheduler.Start();
  EXPECT_EQ(f.scheduler.Timer().Interval(), 60000);
  f.SetFile(TaskFixture::ListSection("1" + kSep) + TaskFixture::Task("1", "0", "1", "list", "0", "5"));
  f.scheduler.Timer().Tick();  // the timer's tick is the scheduler's
  EXPECT_EQ(f.log, std::vector<std::string>{"send list"});
}

TEST(TaskSchedulerTest, BackupStopAndRestartGoThroughTheirActions) {
  SchedulerFixture f;
  f.scheduler.SetBackup([&] { f.log.push_back("backup"); });
  f.scheduler.SetStopServer([&] { f.log.push_back("stop"); });
  f.SetFile(TaskFixture::ListSection("1" + kSep + "2" + kSep + "3" + kSep) +
            TaskFixture::Task("1", "4", "1", "NULL", "1", "60") + TaskFixture::Task("2", "2", "0", "NULL", "1", "0") +
            TaskFixture::Task("3", "3", "0", "NULL", "1", "0"));
  f.scheduler.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"backup", "stop", "stop"}));
  EXPECT_EQ(f.restart_once.Interval(), 1000) << "the restart relaunches once the server is gone";
  EXPECT_EQ(f.Key("1", "Time"), "60") << "a periodic backup starts its count again";
  EXPECT_EQ(f.List(), "1" + kSep) << "the one-time tasks have run";
  f.list.RefreshTaskList();
  EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"1\t备份世界（打包存档到备份目录）\t60 分钟\t周期性任务\t"});
}

TEST(TaskSchedulerTest, PeriodicTaskCountsDownRunsAndStartsAgain) {
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("1" + kSep) + TaskFixture::Task("1", "0", "1", "save-all", "3", "3"));
  std::vector<std::string> times;
  for (int i = 0; i < 7; ++i) {
    f.scheduler.Tick();
    times.push_back(f.Key("1", "Time"));
  }
  EXPECT_EQ(times, (std::vector<std::string>{"2", "1", "3", "2", "1", "3", "2"}));
  EXPECT_EQ(f.log, (std::vector<std::string>{"send save-all", "send save-all"}));
  EXPECT_EQ(f.List(), "1" + kSep);
}

TEST(TaskSchedulerTest, OneZeroEmptyOrNonNumericTimeRunsAtTheNextTick) {
  for (const char* time : {"1", "0", "", "abc", "-4"}) {
    SCOPED_TRACE(time);
    SchedulerFixture f;
    f.SetFile(TaskFixture::ListSection("1" + kSep) + TaskFixture::Task("1", "2", "1", "NULL", time, "4"));
    f.scheduler.Tick();
    EXPECT_EQ(f.log, std::vector<std::string>{"send stop"});
    EXPECT_EQ(f.Key("1", "Time"), "4");
  }
}

TEST(TaskSchedulerTest, DueActionsRunInListOrderAndOneTimeTasksLeaveTheList) {
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("7" + kSep + "3" + kSep + "5" + kSep + "6" + kSep + "8" + kSep + "9" + kSep) +
            TaskFixture::Task("7", "0", "0", "say first", "1", "1") +  // one-time
            TaskFixture::Task("3", "1", "1", "NULL", "0", "2") +       // start, periodic
            TaskFixture::Task("5", "2", "0", "NULL", "", "") +         // stop, one-time
            TaskFixture::Task("6", "3", "9", "NULL", "1", "9") +       // restart, a kind not known
            TaskFixture::Task("8", "7", "0", "NULL", "1", "1") +       // unknown function
            "[9]\nTime=5\n");                                          // not due yet
  f.scheduler.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"send say first", "launch", "send stop", "send stop"}));
  EXPECT_EQ(f.restart_once.Interval(), 1000);
  EXPECT_EQ(f.List(), "3" + kSep + "6" + kSep + "9" + kSep);
  EXPECT_EQ(f.Key("7", "CMD"), "say first");  // the section stays
  EXPECT_EQ(f.Key("3", "Time"), "2");
  EXPECT_EQ(f.Key("6", "Time"), "1");  // left as it was: due again
  EXPECT_EQ(f.Key("9", "Time"), "4");

  f.log.clear();
  f.scheduler.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"send stop"}));
  EXPECT_EQ(f.Key("3", "Time"), "1");
}

// "３０" as an older manager stored it, in the system's code page: half an
// hour, not due at once; the countdown goes back in ASCII digits.
TEST(TaskSchedulerTest, FullWidthMinutesCountDownAndAreWrittenBackInAsciiDigits) {
  const std::string thirty = platform::NarrowIsUtf8() ? "\xEF\xBC\x93\xEF\xBC\x90" : "\xA3\xB3\xA3\xB0";
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("1" + kSep + "2" + kSep) +
            TaskFixture::Task("1", "2", "1", "NULL", thirty, thirty) +
            TaskFixture::Task("2", "0", "1", "save-all", "1", thirty));
  f.scheduler.Tick();
  EXPECT_EQ(f.log, std::vector<std::string>{"send save-all"}) << "the stop task is not due";
  EXPECT_EQ(f.Key("1", "Time"), "29");
  EXPECT_EQ(f.Key("2", "Time"), "30");
  EXPECT_EQ(f.Key("2", "Time2"), thirty) << "the interval itself is left as typed";
  for (int i = 0; i < 29; ++i) f.scheduler.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"send save-all", "send stop"})) << "the stop at the 30th tick";
  EXPECT_EQ(f.Key("1", "Time"), "30");
  f.scheduler.Tick();
  EXPECT_EQ(f.log.back(), "send save-all") << "the command 30 ticks after its first run";
}

// Many countdowns and a one-time task that ran: one write of the file. With
// a second write failing, an older tick (a write per countdown) would report.
TEST(TaskSchedulerTest, ATickWritesTheFileOnce) {
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("1" + kSep + "2" + kSep + "3" + kSep + "4" + kSep) +
            TaskFixture::Task("1", "0", "1", "a", "5", "5") + TaskFixture::Task("2", "0", "1", "b", "7", "7") +
            TaskFixture::Task("3", "0", "0", "c", "1", "1") + TaskFixture::Task("4", "0", "1", "d", "1", "3"));
  platform::SetWriteFailureForTesting("MCtime.cfg", 1);
  f.scheduler.Tick();
  platform::SetWriteFailureForTesting("");
  EXPECT_TRUE(f.ui.boxes.empty()) << f.ui.boxes[0].text;
  EXPECT_EQ(f.log, (std::vector<std::string>{"send c", "send d"}));
  EXPECT_EQ(f.List(), "1" + kSep + "2" + kSep + "4" + kSep);
  EXPECT_EQ(f.Key("1", "Time"), "4");
  EXPECT_EQ(f.Key("2", "Time"), "6");
  EXPECT_EQ(f.Key("4", "Time"), "3");
}

TEST(TaskSchedulerTest, TaskWithoutKeysSendsAnEmptyLineOnce) {
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("2" + kSep + "4" + kSep) + TaskFixture::Task("4", "0", "1", "list", "9", "9"));
  f.scheduler.Tick();
  f.scheduler.Tick();
  EXPECT_EQ(f.log, std::vector<std::string>{"send "});
  EXPECT_EQ(f.List(), "4" + kSep);
}

TEST(TaskSchedulerTest, MissingFileDoesNothingAtAll) {
  SchedulerFixture f;
  f.ui.SetCurrentIndex("主要", 7);
  f.ui.SetItems("超级列表框1", {"stale"});
  f.store.SetTaskNames({"old"});
  f.scheduler.Tick();
  EXPECT_TRUE(f.log.empty());
  EXPECT_FALSE(f.FileExists());
  EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"stale"});
  EXPECT_EQ(f.store.TaskNames(), std::vector<std::string>{"old"});
}

TEST(TaskSchedulerTest, ListIsRefreshedOnlyWhileTheTaskPageShows) {
  for (int page : {7, 0, 9}) {
    SCOPED_TRACE(page);
    SchedulerFixture f;
    f.SetFile(TaskFixture::ListSection("1" + kSep) + TaskFixture::Task("1", "0", "1", "list", "5", "5"));
    f.pages.Show(page);
    f.ui.SetItems("超级列表框1", {"stale"});
    f.scheduler.Tick();
    EXPECT_EQ(f.store.TaskNames(), std::vector<std::string>{"1"});
    if (page == 7) {
      EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"1\t执行指令:list\t4 分钟\t周期性任务\t"});
    } else {
      EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"stale"});
    }
  }
}

TEST(TaskSchedulerTest, DamagedListFoundWhileRemovingKeepsTheOtherTasks) {
  SchedulerFixture f;
  f.SetFile(TaskFixture::ListSection("1" + kSep + kSep + "2" + kSep) +
            TaskFixture::Task("1", "0", "0", "say x", "1", "1") + TaskFixture::Task("2", "0", "1", "say y", "1", "1"));
  f.scheduler.Tick();
  // The empty entry runs nothing; the one-time task leaves, the periodic one
  // stays with its keys.
  EXPECT_EQ(f.log, (std::vector<std::string>{"send say x", "send say y"}));
  EXPECT_EQ(f.List(), "2" + kSep);
  EXPECT_EQ(f.Key("2", "CMD"), "say y");
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text.rfind(std::string(tasks::kRepairedText), 0), 0u) << f.ui.boxes[0].text;
  EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconWarning);
}

TEST(TaskSchedulerTest, AFailedCountdownWriteIsReportedOncePerTick) {
  SchedulerFixture f;
  const std::string before = TaskFixture::ListSection("1" + kSep + "2" + kSep) +
                             TaskFixture::Task("1", "0", "1", "a", "5", "5") +
                             TaskFixture::Task("2", "0", "1", "b", "1", "5");
  f.SetFile(before);
  platform::SetWriteFailureForTesting(f.Path());
  f.scheduler.Tick();
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(f.FileText(), before);
  EXPECT_EQ(f.log, std::vector<std::string>{"send b"});
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, tasks::kWriteFailedText);
}

TEST(TaskSchedulerTest, ATickInsideATickIsSkipped) {
  TaskFixture f;
  TickTimer restart_once("服务器重启时钟", 1000);
  int launches = 0;
  TaskScheduler* self = nullptr;
  TaskScheduler scheduler(
      f.store, f.list, f.pages, f.timers,
      [&] {
        ++launches;
        self->Tick();  // as if the timer fired while the launch's message box was open
      },
      [](std::string_view) { return true; }, restart_once);
  self = &scheduler;
  f.SetFile(TaskFixture::ListSection("1" + kSep) + TaskFixture::Task("1", "1", "0", "NULL", "1", "1"));
  scheduler.Tick();
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(f.FileExists());
}

// Through the real console: the command line arrives once, with CR LF, and a
// command holding a line break never reaches the server as two commands.
TEST(TaskSchedulerTest, OneTimeCommandReachesTheConsoleExactlyOnce) {
  TaskFixture f;
  ConsoleProcess console;
  const std::string received = f.dir.File("stdin.txt");
  ASSERT_TRUE(console.Start("\"" VESTRANT_TEST_CHILD "\" echo \"" + received + "\"", f.dir.Path(), 0));
  TickTimer restart_once("服务器重启时钟", 1000);
  TaskScheduler scheduler(
      f.store, f.list, f.pages, f.timers, [] {}, [&](std::string_view t) { return SendConsoleCommand(console, t); },
      restart_once);
  f.SetFile(TaskFixture::ListSection("1" + kSep + "2" + kSep) +
            TaskFixture::Task("1", "0", "0", "say a\rop me", "1", "1") +
            TaskFixture::Task("2", "0", "0", "say hello", "1", "1"));
  scheduler.Tick();
  scheduler.Tick();
  scheduler.Tick();
  SendConsoleCommand(console, "stop");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (console.IsRunning() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (console.IsRunning()) console.Current()->Terminate();
  EXPECT_EQ(ReadFile(received), "say hello\r\nstop\r\n");
  EXPECT_FALSE(f.FileExists());
}

}  // namespace
}  // namespace vestrant
