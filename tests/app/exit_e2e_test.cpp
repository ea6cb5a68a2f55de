// The exit against the real test server: "stop" reaches it through the
// command writer, the window waits for it (by the test clock) and asks once
// a server that ignores "stop" has had its 60 s.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "server/console_output.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

// Runs the exit wait against a real child process, with two times kept apart: PumpUntil drains
// posts by the real clock while the server works, and NextLook moves the test clock by one poll
// and ticks the exit timer by hand. Each test launches, waits for Started, queues the answers to
// the boxes, then asks to close and steps the wait until the manager ends or the second box opens.
// TearDown ends a child still running before it joins the workers.
class ExitEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    PrepareServerDir(dir.Path(), "server.jar");
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
    Settings& settings = app->GetSettings();
    ASSERT_TRUE(UseTestServer(settings));
    ui.SetEnabled("开服", true);
  }

  void TearDown() override {
    // A skipped SetUp leaves app null, and TearDown still runs.
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app->Server().Control().JoinWorkers();
  }

  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
    return poster.DrainUntil(done, timeout_ms);
  }
  bool Started() {
    return PumpUntil([&] {
      return app->Server().Control().StatusRunning() &&
             app->Server().Text().Snapshot().find("【已正常启动】") != std::string::npos;
    });
  }
  // One look of the exit's wait, that much later by the test clock.
  void NextLook() {
    // The clock moves first, so the tick already sees the poll interval as passed.
    clock.Set(clock.NowMs() + Shell::kExitPollMs);
    app->GetShell().ExitWaitTimer().Tick();
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  ManualClock clock;
  std::unique_ptr<Application> app;
};

TEST_F(ExitEndToEnd, ServerThatStopsIsWaitedForThenTheManagerEnds) {
  app->Server().Launch();
  ASSERT_TRUE(Started()) << app->Server().Text().Snapshot();
  ui.answers = {mb::kIdOk};
  EXPECT_FALSE(app->GetShell().OnCloseQuery());
  EXPECT_TRUE(ui.ended_with.empty()) << "not while the server saves";
  // The condition itself takes a look, so each check moves the test clock on one poll while the
  // real server saves.
  ASSERT_TRUE(PumpUntil([&] {
    NextLook();
    return !ui.ended_with.empty();
  }));
  EXPECT_FALSE(app->Server().Process().IsRunning());
  EXPECT_NE(app->Server().Text().Snapshot().find("保存主世界"), std::string::npos) << "it saved on stop";
  EXPECT_EQ(ui.boxes.size(), 1u) << "the confirmation only";
  EXPECT_LT(clock.NowMs(), Shell::kExitWaitMs);
}

TEST_F(ExitEndToEnd, ServerThatIgnoresStopGetsTheFullWaitThenTheQuestion) {
  for (int answer : {mb::kIdNo, mb::kIdYes}) {
    SCOPED_TRACE(answer == mb::kIdYes ? "yes" : "no");
    if (answer == mb::kIdYes) {
      // A fresh manager for the second exit; the first left its server running.
      TearDown();
      app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
      // The window outlives the old manager; its boxes and exit code would otherwise count toward
      // this pass.
      ui.boxes.clear();
      ui.ended_with.clear();
    }
    WriteFile(dir.File("testserver.options"), "--ignore-stop\n");
    app->Server().Launch();
    ASSERT_TRUE(Started()) << app->Server().Text().Snapshot();
    ui.answers = {mb::kIdOk, answer};
    // The clock isn't reset between passes, so the wait is measured from here.
    const std::int64_t began = clock.NowMs();
    app->GetShell().OnCloseControl();
    // With exactly kExitWaitMs gone one more look is taken; if there is still no second box, the
    // loop ends and the count below fails.
    while (ui.boxes.size() < 2 && clock.NowMs() - began <= Shell::kExitWaitMs) {
      ASSERT_TRUE(app->Server().Process().IsRunning()) << "it ignores stop";
      NextLook();
    }
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_GE(clock.NowMs() - began, Shell::kExitWaitMs);
    EXPECT_TRUE(ui.boxes[1].text.starts_with("服务器仍未关闭。是否强制关闭服务器？\r\n")) << ui.boxes[1].text;
    EXPECT_NE(ui.boxes[1].text.find("强制关闭可能会丢失"), std::string::npos) << ui.boxes[1].text;
    EXPECT_TRUE(ui.boxes[1].flags & mb::kDefaultButton2) << "No is the default";
    EXPECT_EQ(ui.notices.back(), "正在等待服务器关闭，已等待59秒……");
    // One end with code 0 whichever answer was given; only the server's fate differs.
    EXPECT_EQ(ui.ended_with, std::vector<int>{0});
    if (answer == mb::kIdYes) {
      EXPECT_TRUE(PumpUntil([&] { return !app->Server().Process().IsRunning(); })) << "yes ends it";
    } else {
      // Nothing signals that a server was left alone, so a kill gets some real time to show.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(app->Server().Process().IsRunning()) << "no leaves it running";
    }
  }
}

}  // namespace
}  // namespace vestrant
