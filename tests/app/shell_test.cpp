/*
 * Tests the window's frame on a fake window and a fake clock: the fade-in, the navigation labels
 * with their pages, and the ways to close the program. Time passes only when a test advances the
 * clock or ticks a timer, so exact step counts can be expected. ShellTest has no exit hooks, and
 * closing there ends at once. ShellExitTest adds hooks for a running server and a backup, and
 * closing becomes a wait that is polled: first for the backup, then the stop commands, then for
 * the server, and last the fade-out and the end.
 */
#include "app/frame/shell.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_ui.h"

namespace vestrant {
namespace {

using testing::FakeClock;
using testing::FakeUi;

// The shell's command callback writes into sent, so the tests can count the stop commands. shell
// is declared last because it refers to the members above it.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : shell(ui, pages, clock, timers, [this](std::string_view t) { sent.emplace_back(t); }) {}

  // Lets a test check that exactly one label is marked, and not only that the right one is.
  int LabelsWithColour(Rgb colour) const {
    int n = 0;
    for (const auto& l : kNavLabels) n += ui.Get(l.id).fill == colour ? 1 : 0;
    return n;
  }

  FakeUi ui;
  PageControl pages{ui};
  FakeClock clock;
  TimerRegistry timers;
  std::vector<std::string> sent;
  Shell shell;
};

TEST_F(ShellTest, FadeInEndsOpaqueAndEnabledAfterSeventeenTicks) {
  shell.BeginCreated();
  EXPECT_EQ(ui.opacity, std::vector<int>{0});
  EXPECT_FALSE(ui.IsEnabled(kMainWindow));
  EXPECT_TRUE(shell.IsCurrent(ControlId{"首页"}));
  EXPECT_EQ(ui.Get("首页").fill, kCurrentColour);
  shell.StartFadeIn();
  EXPECT_EQ(shell.FadeTimer().Interval(), 50);
  int ticks = 0;
  while (shell.FadeTimer().Running()) {
    EXPECT_FALSE(ui.IsEnabled(kMainWindow)) << "input refused while fading";
    shell.FadeTimer().Tick();
    ++ticks;
  }
  // Opacity rises by 15 a tick, and 255 / 15 = 17. Entry 0 is the 0 set by BeginCreated, so entry
  // 1 is 15, entry 16 is 240 and the 17th tick reaches 255, stops the timer and enables the
  // window.
  EXPECT_EQ(ticks, 17);
  EXPECT_EQ(ui.opacity.back(), 255);
  EXPECT_EQ(ui.opacity[1], 15);
  EXPECT_EQ(ui.opacity[16], 240);
  EXPECT_TRUE(ui.IsEnabled(kMainWindow));
}

TEST_F(ShellTest, HoverShowsColourAndSurfaceClearsIt) {
  shell.BeginCreated();
  // BeginCreated has already coloured labels; clearing the record leaves only the changes made by
  // the mouse move.
  ui.fill_changes.clear();
  shell.OnSurfaceMouseMove();
  EXPECT_TRUE(ui.fill_changes.empty()) << "no highlight showing: no colour changes";

  shell.OnNavHover(ControlId{"控制台"});
  EXPECT_EQ(ui.Get("控制台").fill, kHoverColour);
  EXPECT_TRUE(shell.HighlightShowing());
  // Moving straight from one label to the next must put the first one back, though no surface move
  // came in between.
  shell.OnNavHover(ControlId{"系统设置"});
  EXPECT_EQ(ui.Get("控制台").fill, kNormalColour);
  EXPECT_EQ(ui.Get("系统设置").fill, kHoverColour);
  shell.OnSurfaceMouseMove();
  EXPECT_FALSE(shell.HighlightShowing());
  EXPECT_EQ(ui.Get("系统设置").fill, kNormalColour);
  EXPECT_EQ(ui.Get("首页").fill, kCurrentColour) << "the current page keeps its colour";

  ui.fill_changes.clear();
  shell.OnNavHover(ControlId{"首页"});  // the current page gets no hover colour
  EXPECT_EQ(ui.Get("首页").fill, kCurrentColour);
  EXPECT_FALSE(shell.HighlightShowing());
}

TEST_F(ShellTest, EveryClickLeavesExactlyOneCurrentLabelAndShowsItsPage) {
  shell.BeginCreated();
  for (const auto& label : kNavLabels) {
    shell.OnNavClick(label.id);
    EXPECT_EQ(ui.CurrentIndex(kPages), label.page) << label.id.name;
    // Counting over all labels catches an earlier one that kept the current colour when the page
    // changed.
    EXPECT_EQ(LabelsWithColour(kCurrentColour), 1) << label.id.name;
    EXPECT_EQ(ui.Get(label.id).fill, kCurrentColour);
    EXPECT_TRUE(shell.IsCurrent(label.id));
  }
  // Again on the page already showing.
  shell.OnNavClick(ControlId{"计划任务z"});
  EXPECT_EQ(ui.CurrentIndex(kPages), 7);
  EXPECT_EQ(ui.Get("计划任务z").fill, kCurrentColour);
  EXPECT_EQ(LabelsWithColour(kCurrentColour), 1);
}

TEST_F(ShellTest, ClickRunsPageWorkInOrder) {
  std::vector<std::string> order;
  // The recorded words show what each hook saw. Plain "before" means the label was not yet
  // current, and plain "after" means page 6 was not yet showing, so both hooks finish before the
  // page is switched.
  shell.SetNavWork(
      ControlId{"操作控制"},
      [&] { order.push_back(shell.IsCurrent(ControlId{"操作控制"}) ? "before:current" : "before"); },
      [&] { order.push_back(ui.CurrentIndex(kPages) == 6 ? "after:shown" : "after"); });
  shell.OnNavClick(ControlId{"操作控制"});
  EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(ui.CurrentIndex(kPages), 6);
}

TEST_F(ShellTest, CancelLeavesEverythingUntouched) {
  shell.BeginCreated();
  // Drops the 0 written by BeginCreated, so that any entry found later would come from a fade-out.
  ui.opacity.clear();
  ui.answers = {mb::kIdCancel, mb::kIdCancel};
  shell.OnCloseControl();
  // False tells the window not to close. The single beep expected below comes from the close
  // control, as the query makes none.
  EXPECT_FALSE(shell.OnCloseQuery());
  EXPECT_EQ(ui.boxes.size(), 2u);
  EXPECT_TRUE(ui.opacity.empty());
  EXPECT_TRUE(ui.IsVisible(kMainWindow));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(ui.ended_with.empty());
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(ShellTest, CloseControlStopsSixTimesAndWithNoServerFadesOutAndEndsAtOnce) {
  // No answer is prepared, so the box takes its default button, which is OK here, and the exit
  // goes on.
  shell.OnCloseControl();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "Vestrant - 退出");
  EXPECT_EQ(ui.boxes[0].flags, (mb::kOkCancel | mb::kIconQuestion));
  EXPECT_EQ(ui.boxes[0].text,
            "您正在关闭本程序，关闭本程序后服务器可能将不会正常关闭。\r\n - 请务必先停止服务器再关闭本程序");
  EXPECT_EQ(ui.beeps, 1);
  std::vector<int> expected;
  // Counts 255, 240, down to 15, which is 17 steps; 0 is not among them, the window is hidden
  // instead. Each step is followed by a 40 ms sleep, and those are the 17 sleeps checked below.
  for (int a = 255; a > 0; a -= 15) expected.push_back(a);
  EXPECT_EQ(ui.opacity, expected);
  EXPECT_EQ(ui.opacity.size(), 17u);
  EXPECT_FALSE(ui.IsVisible(kMainWindow));
  EXPECT_EQ(sent, std::vector<std::string>(6, "stop"));
  EXPECT_EQ(clock.Sleeps(), std::vector<int>(17, 40)) << "no fixed wait";
  EXPECT_FALSE(shell.ExitWaitTimer().Running());
  EXPECT_EQ(ui.ended_with, std::vector<int>{0});
}

TEST_F(ShellTest, CloseQueryStopsFiveTimesAndEnds) {
  // Returns false even though the exit goes through: the shell ends the program itself once it has
  // faded out.
  EXPECT_FALSE(shell.OnCloseQuery());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "您正在关闭本程序，请在关闭之前确定您的服务器已关闭！\r\n - 如没有关闭请去控制台关闭。");
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(ui.opacity.size(), 17u);
  EXPECT_EQ(sent, std::vector<std::string>(5, "stop"));
  EXPECT_EQ(ui.ended_with, std::vector<int>{0});
}

// Adds hooks that report a server and a backup from plain flags, so a test decides when either
// ends. Ending the server clears its flag as a real kill would, while cancelling the backup is
// only counted and leaves it running until the test says otherwise.
class ShellExitTest : public ShellTest {
 protected:
  ShellExitTest() {
    shell.SetExitHooks(Shell::ExitHooks{.begin = [this] { ++begun; },
                                        .server_running = [this] { return running; },
                                        .backup_running = [this] { return backing_up; },
                                        .end_server =
                                            [this] {
                                              ++ended_server;
                                              running = false;
                                            },
                                        .cancel_backup = [this] { ++cancelled; }});
  }
  // One poll of the exit wait, `ms` later.
  void Poll(int ms = Shell::kExitPollMs) {
    // The clock moves before the tick because the seconds shown and the limit are measured by the
    // clock, not by the number of ticks.
    clock.Advance(ms);
    shell.ExitWaitTimer().Tick();
  }

  bool running = true;
  bool backing_up = false;
  int begun = 0;
  int ended_server = 0;
  int cancelled = 0;
};

TEST_F(ShellExitTest, WaitsWithoutBlockingCountingSecondsUntilTheServerHasEnded) {
  EXPECT_FALSE(shell.OnCloseQuery());
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(sent, std::vector<std::string>(5, "stop"));
  EXPECT_TRUE(ui.ended_with.empty()) << "the server is still saving";
  EXPECT_TRUE(ui.opacity.empty()) << "the fade-out follows the wait";
  EXPECT_FALSE(ui.IsEnabled(kMainWindow));
  EXPECT_TRUE(clock.Sleeps().empty()) << "the window's thread is not held";
  EXPECT_EQ(shell.ExitWaitTimer().Interval(), Shell::kExitPollMs);
  ASSERT_EQ(ui.notices.size(), 1u);
  EXPECT_EQ(ui.notices[0], "正在等待服务器关闭，已等待0秒……");
  // Twelve polls of 200 ms are 2.4 s. Notices appear for 0, 1 and 2 s, so there are three of them
  // although there were twelve polls.
  for (int i = 0; i < 12; ++i) Poll();  // 2.4 s
  EXPECT_EQ(ui.notices.back(), "正在等待服务器关闭，已等待2秒……");
  EXPECT_EQ(ui.notices.size(), 3u) << "one notice a second";
  // A second request while waiting changes nothing.
  EXPECT_FALSE(shell.OnCloseQuery());
  shell.OnQuitRequest();
  // Still the five stops and the one box of the first request: a repeated request neither sends
  // nor asks again.
  EXPECT_EQ(sent.size(), 5u);
  EXPECT_EQ(ui.boxes.size(), 1u);

  running = false;
  // The fade-out and the end happen within the poll that finds the server gone.
  Poll();
  EXPECT_FALSE(shell.ExitWaitTimer().Running());
  EXPECT_EQ(ui.opacity.size(), 17u);
  EXPECT_FALSE(ui.IsVisible(kMainWindow));
  EXPECT_EQ(ui.ended_with, std::vector<int>{0});
  EXPECT_EQ(ended_server, 0);
  EXPECT_EQ(ui.boxes.size(), 1u) << "no question for a server that ended";
}

TEST_F(ShellExitTest, ARunningBackupIsWaitedForWithoutLimitBeforeTheServerIsStopped) {
  backing_up = true;
  EXPECT_FALSE(shell.OnCloseQuery());
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(sent.empty()) << "no stop while the backup has saving turned off";
  ASSERT_EQ(ui.notices.size(), 1u);
  EXPECT_EQ(ui.notices[0], "正在等待世界备份完成，已等待0秒……如不想再等，请再次点击关闭。");
  // Far past the server's limit: a backup is never cut short or asked about.
  for (int waited = 0; waited < 2 * Shell::kExitWaitMs; waited += Shell::kExitPollMs) Poll();
  // Twice the 60 s limit is 120 s, and still no box has come up: the limit applies to the server's
  // wait only.
  EXPECT_EQ(ui.notices.back(), "正在等待世界备份完成，已等待120秒……如不想再等，请再次点击关闭。");
  EXPECT_TRUE(ui.IsEnabled(kMainWindow)) << "so that it can be closed again";
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_TRUE(ui.ended_with.empty());

  // The poll that finds the backup done sends the stops and restarts the count at 0. The ten polls
  // after it make 2 s, not 122.
  backing_up = false;
  Poll();
  EXPECT_EQ(sent, std::vector<std::string>(5, "stop"));
  EXPECT_EQ(ui.notices.back(), "正在等待服务器关闭，已等待0秒……") << "the server's wait starts afresh";
  EXPECT_TRUE(shell.ExitWaitTimer().Running());
  for (int i = 0; i < 10; ++i) Poll();
  EXPECT_EQ(ui.notices.back(), "正在等待服务器关闭，已等待2秒……");
  running = false;
  Poll();
  EXPECT_FALSE(shell.ExitWaitTimer().Running());
  EXPECT_EQ(ui.ended_with, std::vector<int>{0});
  EXPECT_EQ(ended_server, 0);
}

TEST_F(ShellExitTest, ClosingAgainDuringTheBackupWaitOffersToCancelTheBackup) {
  backing_up = true;
  shell.OnCloseControl();
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The first close has started the wait; from here on a close is about the backup and no longer
  // about leaving the program.
  Poll();
  // Enter, and then No: the wait goes on.
  for (int answer : {0, mb::kIdNo}) {
    // An empty queue stands for Enter, which picks the default button, here No. Both rounds must
    // leave the backup alone.
    ui.answers.clear();
    if (answer != 0) ui.answers = {answer};
    shell.OnCloseControl();
    EXPECT_EQ(cancelled, 0);
  }
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(
      ui.boxes[1].text,
      "世界备份还没有完成。是否取消这次备份，马上关闭服务器并退出？\r\n取消的备份不会保存；服务器会先恢复自动保存。");
  EXPECT_EQ(ui.boxes[1].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2);
  EXPECT_TRUE(sent.empty());
  // Yes: the backup is cancelled, and the stops wait until it has ended.
  ui.answers = {mb::kIdYes};
  EXPECT_FALSE(shell.OnCloseQuery());
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(sent.empty()) << "saving is not on again before the backup has ended";
  backing_up = false;
  Poll();
  // Six stops, the number that belongs to the close control that began the exit, although the
  // cancel was confirmed through the close query, which on its own sends five.
  EXPECT_EQ(sent, std::vector<std::string>(6, "stop"));
  EXPECT_FALSE(ui.IsEnabled(kMainWindow));
  // Once the server's wait has begun, closing again asks nothing.
  shell.OnCloseControl();
  // One box for leaving and three offers to cancel, answered with Enter, No and Yes. This last
  // close has added none.
  EXPECT_EQ(ui.boxes.size(), 4u);
}

TEST_F(ShellExitTest, ABackupWithNoServerRunningEndsTheManagerOnceItIsDone) {
  backing_up = true;
  running = false;
  shell.OnQuitRequest();
  EXPECT_TRUE(ui.ended_with.empty());
  Poll();
  EXPECT_TRUE(ui.ended_with.empty());
  backing_up = false;
  Poll();
  // The stops go out even though no server runs. With nothing left to wait for, the same poll ends
  // the program.
  EXPECT_EQ(sent, std::vector<std::string>(5, "stop"));
  EXPECT_FALSE(shell.ExitWaitTimer().Running());
  EXPECT_EQ(ui.ended_with, std::vector<int>{0});
}

TEST_F(ShellExitTest, AfterSixtySecondsAsksWhetherToEndTheServer) {
  // No answer given: Enter, on the default button.
  for (int answer : {mb::kIdYes, mb::kIdNo, 0}) {
    SCOPED_TRACE(answer == mb::kIdYes ? "yes" : answer == mb::kIdNo ? "no" : "enter");
    running = true;
    ui.boxes.clear();
    ui.ended_with.clear();
    ended_server = 0;
    // A shell that has finished its exit can't show the wait again, so every answer gets a new one
    // with its own timers. The hooks given as null or left out show that the shell manages without
    // them.
    TimerRegistry fresh_timers;
    Shell fresh(ui, pages, clock, fresh_timers, [this](std::string_view s) { sent.emplace_back(s); });
    fresh.SetExitHooks(Shell::ExitHooks{.begin = nullptr,
                                        .server_running = [this] { return running; },
                                        .backup_running = nullptr,
                                        .end_server =
                                            [this] {
                                              ++ended_server;
                                              running = false;
                                            }});
    fresh.OnCloseControl();
    ASSERT_EQ(ui.boxes.size(), 1u);
    // Runs 299 polls of 200 ms, up to 59.8 s, which is shown as 59. The single poll further down
    // reaches 60 s and brings the question.
    for (int waited = 0; waited < Shell::kExitWaitMs - Shell::kExitPollMs; waited += Shell::kExitPollMs) {
      clock.Advance(Shell::kExitPollMs);
      fresh.ExitWaitTimer().Tick();
    }
    EXPECT_EQ(ui.boxes.size(), 1u) << "not before 60 s";
    EXPECT_TRUE(ui.ended_with.empty());
    EXPECT_EQ(ui.notices.back(), "正在等待服务器关闭，已等待59秒……");
    ui.answers.clear();
    if (answer != 0) ui.answers = {answer};
    clock.Advance(Shell::kExitPollMs);
    fresh.ExitWaitTimer().Tick();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              "服务器仍未关闭。是否强制关闭服务器？\r\n强制关闭可能会丢失服务器还没有保存的数据（世界、玩家进度）。");
    EXPECT_EQ(ui.boxes[1].flags, mb::kYesNo | mb::kIconWarning | mb::kDefaultButton2) << "No is the default";
    // Only Yes ends the server. After No or Enter it is still running when the manager goes.
    EXPECT_EQ(ended_server, answer == mb::kIdYes ? 1 : 0);
    EXPECT_FALSE(fresh.ExitWaitTimer().Running());
    EXPECT_EQ(ui.ended_with, std::vector<int>{0}) << "either way the manager ends";
  }
}

}  // namespace
}  // namespace vestrant
