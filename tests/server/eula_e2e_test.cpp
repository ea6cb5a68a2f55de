// The first start of a server without an agreed EULA, with the Java test
// server behaving as a real one: the exit is no crash, the user is asked.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "players/plugin_archive.h"
#include "server/eula.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

// Joins the real control, watchdogs and EULA prompt to a fake UI and a real child process. Posted
// work runs when a test drains the poster, and the timers that matter are ticked by hand, so each
// test decides when the guard looks and when the question appears. The crash timer is shared:
// control and dogs both get the same object.
class EulaEndToEnd : public ::testing::Test {
 protected:
  EulaEndToEnd()
      : run_dir(dir.Path()),
        settings(run_dir),
        text(ui, poster, timers),
        control(run_dir, settings, console, text, ui, poster, SystemClock(),
                ServerControl::Timers{.player_list = player_list_timer, .crash_watchdog = crash},
                players::CompanionPluginArchive()),
        dogs(ui, settings, timers, crash, alarm, restart_once,
             Watchdogs::Hooks{.is_running = [this] { return console.IsRunning(); },
                              .launch = [this] { control.Launch(); },
                              .send = [this](std::string_view t) { control.Send(t); },
                              .free_memory_mb = [] { return 1LL << 20; },
                              .stop_pending = [this] { return control.StopPending(); },
                              .append_console = [this](std::string_view t) { text.Append(t); }}),
        eula(run_dir, ui, timers,
             EulaPrompt::Hooks{// As "开服" does.
                               .launch =
                                   [this] {
                                     // The guard is reset before the launch, so a start that
                                     // follows a "yes" begins with a fresh count, as one made by
                                     // the user does.
                                     dogs.ResetCrashGuard();
                                     control.Launch();
                                   },
                               .append_console = [this](std::string_view t) { text.Append(t); }}) {
    // This is the link from the server's output to the question: control notices the refusal and
    // eula is told. It is set in the constructor's body, when both members exist.
    control.OnEulaRefused([this] { eula.OnRefused(); });
  }

  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    PrepareServerDir(dir.Path(), "server.jar", 0);
    ASSERT_TRUE(UseTestServer(settings));
    // One automatic launch would already pause the guard if it were counted.
    ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kLaunchLimit, "1"));
    settings.LoadLaunchConfig();
    // Set after the load, so whatever the load puts into the guard cannot undo it.
    settings.Guard().crash_restart = true;
  }
  void TearDown() override {
    // Runs after a skipped or failed test too, so there may be no child at all, or one still
    // running that would outlive the temporary directory.
    if (auto child = console.Current(); child && child->IsRunning()) child->Terminate();
  }

  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
    return poster.DrainUntil(done, timeout_ms);
  }
  // The refused start has ended and the question has been asked, at the
  // timer's tick, and answered.
  bool Asked() {
    // The answer must already be in ui.answers, because the tick opens the box and takes it at
    // once. The result only says that some box is recorded, so a test that asks twice has to clear
    // ui.boxes in between.
    if (!PumpUntil([&] { return eula.QuestionWaiting(); })) return false;
    eula.AskTimer().Tick();
    return !ui.boxes.empty();
  }
  // The watchdog's ticks after the exit bring nothing back.
  void ExpectNoRelaunch(unsigned launches) {
    // A guard that wrongly saw a crash would start the delay on one tick and launch when the delay
    // ticks. Both are driven here, three times over, so that such a launch would show in the
    // launch number.
    for (int i = 0; i < 3; ++i) {
      crash.Tick();
      if (dogs.RelaunchDelay().Running()) dogs.RelaunchDelay().Tick();
      poster.Drain();
    }
    EXPECT_EQ(control.LaunchNumber(), launches);
    EXPECT_FALSE(dogs.CrashGuardPaused());
    EXPECT_FALSE(ui.IsVisible("自动崩溃启动"));
  }
  bool Started() {
    // Searches the whole console text, so the mark of an earlier start would satisfy it as well.
    // Clear the text before waiting for a later start.
    return PumpUntil([&] { return text.Snapshot().find("【已正常启动】") != std::string::npos; });
  }
  void StopServer() {
    // Automatic restart goes off before the stop, so the exit awaited below is not one to be
    // brought back.
    dogs.OnCrashRestartToggled(false);
    control.Stop();
    // A failed ASSERT leaves only this helper, not the calling test, which is why the tests call
    // it as their last step.
    ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
  }

  // The order of these members matters. They are built from top to bottom, whatever the
  // constructor's list says, and later ones take references to earlier ones. They are destroyed in
  // reverse, so the objects whose hooks use control, console and text go first and the directory
  // goes last.
  TempDir dir;
  RunDir run_dir;
  Settings settings;
  ConsoleProcess console;
  FakeUi ui;
  TimerRegistry timers;
  QueuePoster poster;
  TickTimer player_list_timer{"玩家列表判断时钟", 1000};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  TickTimer alarm{"内存警报时钟", Watchdogs::kAlarmPeriodMs};
  TickTimer restart_once{"服务器重启时钟", 1000};
  ConsoleText text;
  ServerControl control;
  Watchdogs dogs;
  EulaPrompt eula;
};

TEST_F(EulaEndToEnd, NewServerAgreedToStartsAndRuns) {
  WriteFile(dir.File("testserver.options"), "--eula=modern\n");
  ui.answers = {mb::kIdYes};
  // The box opens once the exit is seen; the watchdog ticks meanwhile.
  ui.while_box_open = [&] {
    EXPECT_FALSE(console.IsRunning());
    EXPECT_FALSE(crash.Running()) << "the refusal is no crash";
  };
  control.Launch();
  ASSERT_TRUE(Asked()) << text.Snapshot();
  EXPECT_EQ(ui.boxes[0].text, kEulaQuestion);
  ui.while_box_open = nullptr;
  const std::string agreed = ReadFile(dir.File("eula.txt"));
  // The server's own comment line must survive next to the changed setting, so the file was edited
  // and not replaced by a bare "eula=true".
  EXPECT_NE(agreed.find("#By changing the setting below to TRUE"), std::string::npos) << agreed;
  EXPECT_NE(agreed.find("\neula=true\n"), std::string::npos) << agreed;
  EXPECT_EQ(agreed.find("eula=false"), std::string::npos) << agreed;
  ASSERT_TRUE(Started()) << text.Snapshot();
  // Launch 1 was the refused one, launch 2 the one made by the "yes".
  EXPECT_EQ(control.LaunchNumber(), 2u);
  EXPECT_TRUE(crash.Running()) << "the started server is watched again";
  StopServer();
}

TEST_F(EulaEndToEnd, OldLogFormDeclinedStaysStopped) {
  WriteFile(dir.File("testserver.options"), "--eula=1.7\n");
  ui.answers = {mb::kIdNo};
  control.Launch();
  ASSERT_TRUE(Asked()) << text.Snapshot();
  ASSERT_TRUE(PumpUntil([&] { return text.Snapshot().find("未同意 EULA，服务器未启动。") != std::string::npos; }));
  EXPECT_NE(ReadFile(dir.File("eula.txt")).find("eula=false"), std::string::npos) << "untouched";
  ExpectNoRelaunch(1);
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(EulaEndToEnd, CrLfFileWithExtraLinesKeepsThemAndGuardStillWorks) {
  const std::string before =
      "#By changing the setting below to TRUE you are indicating your agreement to our EULA "
      "(https://aka.ms/MinecraftEULA).\r\n#Wed Dec 30 10:00:00 CST 2026\r\n# mine\r\n"
      "eula=false\r\nnote=kept\r\n";
  WriteFile(dir.File("eula.txt"), before);
  WriteFile(dir.File("testserver.options"), "--eula=modern\n");
  ui.answers = {mb::kIdNo};
  control.Launch();
  ASSERT_TRUE(Asked()) << text.Snapshot();
  ExpectNoRelaunch(1);
  // Declining leaves the file the same byte for byte, with its CR LF ends, the user's comment and
  // the extra key.
  EXPECT_EQ(ReadFile(dir.File("eula.txt")), before);

  // 开服 again: asked again, and agreed this time.
  ui.answers = {mb::kIdYes};
  // Without this, Asked() would be satisfied by the box of the first round.
  ui.boxes.clear();
  dogs.ResetCrashGuard();
  control.Launch();
  ASSERT_TRUE(Asked()) << text.Snapshot();
  ASSERT_TRUE(Started()) << text.Snapshot();
  std::string after = before;
  // "eula=false" is 10 characters long and "eula=true" 9. The comments above it hold no such
  // lower-case text, so the search finds the setting itself.
  after.replace(after.find("eula=false"), 10, "eula=true");
  EXPECT_EQ(ReadFile(dir.File("eula.txt")), after);
  // Launches 1 and 2 were refused, and 3 followed the "yes".
  EXPECT_EQ(control.LaunchNumber(), 3u);

  // A real crash now is relaunched once: the EULA exits were never counted.
  control.Send("test-crash 3");
  ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
  // The tick that sees the crash only starts the delay. The launch itself comes when the delay
  // ticks.
  crash.Tick();
  ASSERT_TRUE(dogs.RelaunchDelay().Running());
  // Launch 3 left its start mark in the console, and Started() would take it for the relaunch. The
  // text has to be emptied before the tick that launches.
  text.Set("");
  dogs.RelaunchDelay().Tick();
  ASSERT_TRUE(Started()) << text.Snapshot();
  EXPECT_EQ(control.LaunchNumber(), 4u);
  EXPECT_FALSE(dogs.CrashGuardPaused());
  StopServer();
}

}  // namespace
}  // namespace vestrant
