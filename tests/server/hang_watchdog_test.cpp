// The hang watchdog by the test's clock: silence for "HangMinutes" minutes
// is a hang, an answer however late is not; with the restart on, "stop",
// then the kill after 30 s, then one launch through the guard.
#include "server/hang_watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vestrant {
namespace {

constexpr std::int64_t kMinute = 60000;

// Puts the watchdog on a clock and hooks that the tests own. The flags running, stop_pending and
// restart are what it is told about the server, while sent, kills, launches, console and notices
// record what it does.
class HangWatchdogTest : public ::testing::Test {
 protected:
  HangWatchdogTest()
      : dog(timer, HangWatchdog::Hooks{.is_running = [this] { return running; },
                                       .stop_pending = [this] { return stop_pending; },
                                       .send = [this](std::string_view t) { sent.emplace_back(t); },
                                       .end_own_server =
                                           [this] {
                                             // Counting is all this does: running stays true until
                                             // a test clears it, so the time between the kill and
                                             // the real exit can be tested.
                                             ++kills;
                                             return true;
                                           },
                                       .automatic_launch =
                                           [this] {
                                             ++launches;
                                             return true;
                                           },
                                       .restart_enabled = [this] { return restart; },
                                       .append_console = [this](std::string_view t) { console += t; },
                                       .notice = [this](std::string_view t) { notices.emplace_back(t); },
                                       .now_ms = [this] { return now; }}) {
    dog.NewRun();
  }

  // Ticks of the timer's period until `ms` later.
  void Run(std::int64_t ms) {
    // The clock moves before each tick, so a tick sees the new time. Steps are whole periods, and
    // a time that is no multiple of the period would run past its end.
    for (std::int64_t end = now + ms; now < end;) {
      now += HangWatchdog::kPeriodMs;
      timer.Tick();
    }
  }

  TickTimer timer{"卡死检测时钟", HangWatchdog::kPeriodMs};
  bool running = true;
  bool stop_pending = false;
  bool restart = false;
  std::int64_t now = 0;
  std::vector<std::string> sent;
  int kills = 0;
  int launches = 0;
  std::string console;
  std::vector<std::string> notices;
  // Declared last because it takes the timer and its hooks use the fields above. It is therefore
  // also destroyed first.
  HangWatchdog dog;
};

TEST_F(HangWatchdogTest, SilenceForTheMinutesIsAHangSaidOnceWithoutRestart) {
  // Silence is counted from this answer at time 0. With the default of 3 minutes, the tick one
  // period before 180000 ms finds no hang and the tick at 180000 ms does.
  dog.Answered();
  Run(3 * kMinute - HangWatchdog::kPeriodMs);
  EXPECT_FALSE(dog.Hung());
  Run(HangWatchdog::kPeriodMs);
  EXPECT_TRUE(dog.Hung());
  ASSERT_EQ(notices.size(), 1u);
  // Searching backwards from position 0 tests for a prefix: the notice has to begin with this text
  // and may go on after it.
  EXPECT_EQ(notices[0].rfind(HungText(3), 0), 0u) << notices[0];
  EXPECT_NE(console.find("[开服器信息] " + HungText(3)), std::string::npos) << console;
  Run(10 * kMinute);
  EXPECT_EQ(notices.size(), 1u) << "said once";
  EXPECT_TRUE(sent.empty()) << "without 重启机制 nothing is ended";
  EXPECT_EQ(kills + launches, 0);
  // An answer ends it.
  dog.Answered();
  EXPECT_FALSE(dog.Hung());
  EXPECT_NE(console.find("服务器已恢复响应"), std::string::npos);
}

TEST_F(HangWatchdogTest, WithRestartItStopsThenKillsAfter30sThenLaunchesOnce) {
  restart = true;
  dog.Answered();
  Run(3 * kMinute);
  ASSERT_TRUE(dog.Ending());
  EXPECT_EQ(sent, std::vector<std::string>{"stop"});
  stop_pending = true;  // as the control reports after that "stop"
  // The 30 s count from the hang at 180000 ms. This stops one period short of 210000 ms, and the
  // next single tick reaches it.
  Run(HangWatchdog::kKillAfterMs - HangWatchdog::kPeriodMs);
  EXPECT_EQ(kills, 0) << "the stop is given its 30 s";
  Run(HangWatchdog::kPeriodMs);
  EXPECT_EQ(kills, 1);
  // The process still counts as running here, and even so the kill is not repeated.
  Run(HangWatchdog::kPeriodMs);
  EXPECT_EQ(kills, 1) << "once";
  EXPECT_EQ(launches, 0) << "not while the process runs";
  running = false;
  Run(HangWatchdog::kPeriodMs);
  EXPECT_EQ(launches, 1);
  // The server stays down for another minute, yet the ending was finished by its one launch, so
  // nothing more is launched or sent.
  Run(kMinute);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(HangWatchdogTest, AServerThatStopsOnItsOwnIsNotKilled) {
  restart = true;
  dog.Answered();
  Run(3 * kMinute);
  ASSERT_TRUE(dog.Ending());
  running = false;  // it saved and exited within the 30 s
  // The exit is noticed at the next tick, well before the kill is due, and the launch does not
  // wait for the rest of the 30 s.
  Run(HangWatchdog::kPeriodMs);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(launches, 1);
  // Had something launched it first, the new run is not launched again.
  running = true;
  dog.Answered();
  Run(3 * kMinute);
  // A new run drops an ending that is under way. The exit after it then belongs to the new run,
  // and the count stays at the 1 from the first half.
  dog.NewRun();
  running = false;
  Run(HangWatchdog::kPeriodMs);
  EXPECT_EQ(launches, 1);
}

TEST_F(HangWatchdogTest, SlowAnswersOffStartingAndStoppingServersAreNotHung) {
  struct Case {
    const char* what;
    int minutes;
    bool answer_first;
    bool stopping;
    std::int64_t answer_every;  // 0: no more answers
  };
  // The first case is silent for one period less than the limit, again and again. The others get
  // no answers for 6 times 5 minutes, far beyond 3: zero minutes turns the check off, a run that
  // has not answered yet is not timed, and a stopping server is expected to fall silent.
  const Case cases[] = {
      {"a slow server answering just inside the limit", 3, true, false, 3 * kMinute - HangWatchdog::kPeriodMs},
      {"HangMinutes 0", 0, true, false, 0},
      {"a server that never answered (still starting)", 3, false, false, 0},
      {"a server told to stop", 3, true, true, 0},
  };
  for (const Case& c : cases) {
    // With restart on, a hang wrongly found would show as a "stop" in sent too, not only as a
    // notice.
    restart = true;
    sent.clear();
    notices.clear();
    dog.SetMinutes(c.minutes);
    // The clock runs on from case to case, so each one needs a new run to drop the answers of the
    // one before.
    dog.NewRun();
    stop_pending = c.stopping;
    if (c.answer_first) dog.Answered();
    for (int i = 0; i < 6; ++i) {
      Run(c.answer_every ? c.answer_every : 5 * kMinute);
      if (c.answer_every) dog.Answered();
    }
    EXPECT_FALSE(dog.Hung()) << c.what;
    EXPECT_TRUE(sent.empty()) << c.what;
    EXPECT_TRUE(notices.empty()) << c.what;
  }
  stop_pending = false;
}

TEST(HangMinutesTest, WholeMinutesUpToADay) {
  EXPECT_EQ(ParseHangMinutes("3"), 3);
  EXPECT_EQ(ParseHangMinutes("0"), 0);
  EXPECT_EQ(ParseHangMinutes("1440"), 1440);
  // A day has 24 times 60, or 1440, minutes, which is the last value taken: 1441 is refused. The
  // text must be digits alone, so a sign, a fraction, a leading space and empty text are refused
  // too.
  for (const char* bad : {"", "-1", "1441", "3.5", " 3", "abc", "99999"}) {
    EXPECT_FALSE(ParseHangMinutes(bad)) << bad;
  }
}

}  // namespace
}  // namespace vestrant
