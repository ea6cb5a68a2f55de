// The timers the front ends run: every one declared once, with its owner and
// period, and listed through the registry into the window description.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/application.h"
#include "app/window_description.h"
#include "base/tick_timer.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

// The application is built but OnCreated is never called, so this sees the timers as declared,
// before anything starts one. Two lists are checked against each other: the one in the window
// description and the one in the application's registry.
TEST(TimersTest, TheDescriptionListsEveryTimerOnceWithItsPeriod) {
  testing::TempDir dir;
  testing::FakeUi ui;
  testing::QueuePoster poster;
  testing::FakeClock clock;
  Application app(RunDir(dir.Path()), ui, poster, clock);
  const WindowSpec spec = DescribeWindow(&app);

  // Periods are in milliseconds. The whole map is compared, so a timer added, removed, renamed or
  // given another period must be changed here too.
  const std::map<std::string, int> expected = {
      {"特效时钟", 50},        {"服务器重启时钟", 1000}, {"玩家列表判断时钟", 3000}, {"重启机制时钟", 3000},
      {"内存警报时钟", 1000},  {"控制台刷新时钟", 16},   {"计划任务时钟", 60000},    {"重启机制延时", 3000},
      {"退出等待时钟", 200},   {"监控图表时钟", 1000},   {"日志显示时钟", 10},       {"EULA询问时钟", 100},
      {"状态查询时钟", 10000}, {"卡死检测时钟", 5000},
  };
  std::map<std::string, int> listed;
  for (TickTimer* timer : spec.timers) {
    // emplace reports false when the name is already in the map. Without that check a second timer
    // of the same name would vanish in the map unnoticed.
    EXPECT_TRUE(listed.emplace(timer->Name(), timer->Period()).second) << "twice: " << timer->Name();
    EXPECT_FALSE(timer->Running()) << timer->Name() << " runs before the window is created";
  }
  EXPECT_EQ(listed, expected);
  // Compares pointers and their order, so the description must hand out the registry's own timers
  // in the registry's order.
  EXPECT_EQ(spec.timers, app.Timers().All());

  // The owners start them with that period.
  app.Shared().player_list.Start();
  EXPECT_EQ(app.Shared().player_list.Interval(), 3000);
  app.Shared().restart_once.Start();
  EXPECT_EQ(app.Shared().restart_once.Interval(), 1000);
}

TEST(TimersTest, ATimerLeavesTheRegistryWhenItGoes) {
  TimerRegistry timers;
  // The registry holds plain pointers. It is declared first and so destroyed last, which lets the
  // timers leave it as they go.
  TickTimer first(timers, "a", 10);
  {
    TickTimer second(timers, "b", 20);
    EXPECT_EQ(timers.All(), (std::vector<TickTimer*>{&first, &second}));
    // Neither a period nor the 0 that Stop reports, so a listener that was never called would
    // show.
    int seen = -1;
    second.SetIntervalListener([&](int ms) { seen = ms; });
    second.Start();
    EXPECT_EQ(seen, 20);
    second.Stop();
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(second.Running());
  }
  EXPECT_EQ(timers.All(), std::vector<TickTimer*>{&first});
  TickTimer alone("c", 5);  // joins nothing
  EXPECT_EQ(timers.All().size(), 1u);
}

// A tick that arrives while the hold condition is true is remembered as one pending tick, which
// RunHeldTick later delivers.
TEST(TimersTest, StartingARunningTimerKeepsItsPhaseAndAHeldTickRunsOnce) {
  TickTimer t("a", 1000);
  int restarts = 0, ticks = 0;
  bool held = false;
  t.SetIntervalListener([&](int) { ++restarts; });
  t.SetHandler([&] { ++ticks; });
  t.HoldWhile([&] { return held; });
  t.Start();
  t.Start();
  EXPECT_EQ(restarts, 1) << "the front end's timer is not restarted";
  held = true;
  // Five held ticks leave one pending: the first RunHeldTick below brings the count to 1 and the
  // second finds nothing.
  for (int i = 0; i < 5; ++i) t.Tick();
  EXPECT_EQ(ticks, 0);
  held = false;
  t.RunHeldTick();
  t.RunHeldTick();
  EXPECT_EQ(ticks, 1) << "deferred once, not queued up";
  held = true;
  t.Tick();
  t.Stop();
  held = false;
  t.RunHeldTick();
  EXPECT_EQ(ticks, 1) << "a timer stopped meanwhile does not fire";
}

TEST(TimersTest, ATickInsideItsOwnHandlerIsNotEnteredAgainAndAGroupStopsTogether) {
  // A box the handler opens runs the timers in its nested loop.
  TickTimer box_opener("opener", 10), other("other", 20);
  int opener_ticks = 0, other_ticks = 0;
  other.SetHandler([&] { ++other_ticks; });
  // Ticking itself stands for the nested loop. Without the guard against re-entry each inner tick
  // would start this loop again, without end.
  box_opener.SetHandler([&] {
    ++opener_ticks;
    for (int i = 0; i < 3; ++i) {
      box_opener.Tick();
      other.Tick();
    }
  });
  box_opener.Tick();
  EXPECT_EQ(opener_ticks, 1) << "not entered again from inside itself";
  EXPECT_EQ(other_ticks, 3) << "the other timer fires through";
  box_opener.Tick();
  EXPECT_EQ(opener_ticks, 2) << "the next tick after the handler returned runs";

  TimerGroup group;
  group.Add(box_opener);
  group.Add(other);
  box_opener.Start();
  other.Start();
  group.StopAll();
  EXPECT_FALSE(box_opener.Running());
  EXPECT_FALSE(other.Running());
  EXPECT_EQ(group.Members(), (std::vector<TickTimer*>{&box_opener, &other}));
}

TEST(TimersTest, TheTimersThatActOnTheServerAreOneGroupThatTheExitStops) {
  testing::TempDir dir;
  testing::FakeUi ui;
  testing::QueuePoster poster;
  testing::FakeClock clock;
  Application app(RunDir(dir.Path()), ui, poster, clock);

  // A set, so the order in which the group was filled does not matter here.
  std::set<std::string> names;
  for (TickTimer* t : app.ServerActing().Members()) names.insert(t->Name());
  EXPECT_EQ(names, (std::set<std::string>{"服务器重启时钟", "玩家列表判断时钟", "重启机制时钟", "内存警报时钟",
                                          "计划任务时钟", "重启机制延时", "EULA询问时钟", "卡死检测时钟"}));

  // Started by hand, as the checks after the quit request would otherwise pass on timers that
  // never ran.
  for (TickTimer* t : app.ServerActing().Members()) t->Start();
  app.GetShell().OnQuitRequest();
  for (TickTimer* t : app.ServerActing().Members()) EXPECT_FALSE(t->Running()) << t->Name() << " runs on at the exit";
}

}  // namespace
}  // namespace vestrant
