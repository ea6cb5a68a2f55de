// "恢复备份" as the application wires it: the window's list, the questions,
// the restore of a stopped server's world, and a running server stopped first.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/backup/backup_feature.h"
#include "app/console/console_feature.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;
namespace bw = backup_window;

// Runs posted work on the test's thread until the backup object is idle, for at most 60 s; a
// restore counts as running there too. The callers assert the result, so a hang fails the test
// instead of blocking it.
bool WaitIdle(Application& app, QueuePoster& poster) {
  return poster.DrainUntil([&] { return !app.Backup().Backup().IsRunning(); }, 60000);
}

// The read's result is dropped, so a file that can't be read shows up as text that differs from
// the expected content.
std::string ReadAll(const std::string& path) {
  std::string out;
  platform::ReadWholeFile(path, out);
  return out;
}

// Two archives of the world in the backup folder, the second one newer.
void MakeTwoBackups(Application& app, TempDir& dir) {
  // The three contents tell the states apart later: "first" is in the older archive, "second" in
  // the newer one, and "played on" is the live world that no archive holds.
  WriteFile(dir.File("world/level.dat"), "first");
  ASSERT_TRUE(app.Backup().Backup().RunHere().ok);
  // The names carry the second: the next one gets a later name.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  WriteFile(dir.File("world/level.dat"), "second");
  ASSERT_TRUE(app.Backup().Backup().RunHere().ok);
  WriteFile(dir.File("world/level.dat"), "played on");
}

// A stopped server's run directory with two archives of its world.
class RestoreWiringTest : public ::testing::Test {
 protected:
  // A fatal failure here, also one inside MakeTwoBackups, keeps the test body from running, so the
  // tests can rely on two archives being there.
  void SetUp() override {
    ASSERT_TRUE(world_made);
    ui.Describe(&app);
    MakeTwoBackups(app, dir);
  }
  // Static because it runs from a member's initializer, before the fixture is complete. The
  // level-name it writes matches the folder it creates.
  static bool WorldFolder(TempDir& d) {
    WriteFile(d.File("server.properties"), "level-name=world\n");
    return platform::MakeDirectory(d.File("world"));
  }

  TempDir dir;
  // Declared between dir and app on purpose: members are initialised in this order, so the
  // properties file and the world folder exist before the application is constructed on the
  // directory.
  bool world_made = WorldFolder(dir);
  FakeUi ui;
  QueuePoster poster;
  FakeClock clock;
  // Holds references to ui, poster and clock, so it stays the last member: built after them and
  // destroyed before them.
  Application app{RunDir(dir.Path()), ui, poster, clock};
};

TEST_F(RestoreWiringTest, WindowListsNewestFirstAndRestoresTheChosenOneAfterAskingWithNoAsDefault) {
  // Another server's world in the same folder is not listed.
  WriteFile(dir.File("backups/other-20260101-000000.zip"), "not ours");

  ui.Click(std::string(bw::kOpenButton.name));
  const std::vector<std::string> rows = ui.Items(bw::kList.name);
  // Three zips are in the folder by now; the one whose name starts with "other" is left out.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GT(rows[0], rows[1]) << "newest first";
  EXPECT_NE(rows[0].find("\t完整"), std::string::npos) << rows[0];

  // Nothing chosen: nothing asked.
  ui.SetCurrentIndex(bw::kList.name, -1);
  ui.Click(bw::kRestore.name);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.Text(bw::kStatus.name), bw::kChooseFirst);

  // "否" changes nothing.
  ui.SetCurrentIndex(bw::kList.name, 1);
  // Row 1 is the older archive, as the newest comes first. Each box takes the next entry of
  // answers, so this click gets No.
  ui.answers = {mb::kIdNo};
  ui.Click(bw::kRestore.name);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // With the second button as default, pressing Enter on the question means No and leaves the
  // world alone.
  EXPECT_TRUE(ui.boxes[0].flags & mb::kDefaultButton2);
  EXPECT_NE(ui.boxes[0].text.find("恢复世界 world"), std::string::npos) << ui.boxes[0].text;
  EXPECT_FALSE(app.Backup().Backup().IsRunning());
  EXPECT_EQ(ReadAll(dir.File("world/level.dat")), "played on");

  // "是" on the older one: restored, the current world kept aside, then the
  // question whether to start the server.
  ui.answers = {mb::kIdYes, mb::kIdNo};
  // The selection is still row 1 from the refused attempt. The first answer confirms the restore,
  // the second declines the server start that is offered afterwards.
  ui.Click(bw::kRestore.name);
  ASSERT_TRUE(WaitIdle(app, poster));
  EXPECT_EQ(ReadAll(dir.File("world/level.dat")), "first");
  bool kept = false;
  // The folder's name has a suffix the test can't know, so it is looked up by prefix. Its
  // level.dat must hold "played on", the state just before the restore.
  for (const std::string& name : platform::ListDirectory(dir.Path())) {
    if (name.starts_with("world-before-restore-")) kept = ReadAll(dir.File(name + "/level.dat")) == "played on";
  }
  EXPECT_TRUE(kept);
  // Box 0 is the refused question, box 1 the confirmed one and box 2 the offer to start the
  // server.
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_NE(ui.boxes[2].text.find("是否现在启动服务器"), std::string::npos) << ui.boxes[2].text;
  const std::string console = app.Server().Text().Snapshot();
  EXPECT_NE(console.find("恢复备份完成"), std::string::npos) << console;
  EXPECT_FALSE(app.Server().Process().IsRunning()) << "否 starts nothing";
}

TEST_F(RestoreWiringTest, DeleteAsksThenRemovesTheArchive) {
  ui.Click(std::string(bw::kOpenButton.name));
  ui.SetCurrentIndex(bw::kList.name, 0);
  // One answer for each click: the first Delete is declined and both rows stay, the second is
  // confirmed and one goes.
  ui.answers = {mb::kIdNo, mb::kIdYes};
  ui.Click(bw::kDelete.name);
  EXPECT_EQ(ui.Items(bw::kList.name).size(), 2u);
  ui.Click(bw::kDelete.name);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_TRUE(ui.boxes[1].flags & mb::kDefaultButton2);
  EXPECT_EQ(ui.Items(bw::kList.name).size(), 1u);
  // Checks the folder as well as the list, so a row that vanished while its archive stayed would
  // be noticed.
  EXPECT_EQ(platform::ListDirectory(dir.File("backups")).size(), 1u);
}

// Runs the restore against a real Java server process. The application is created in SetUp because
// the directory has to be prepared first, and a skipped test creates none.
class RestoreEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    PrepareServerDir(dir.Path(), "server.jar");
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
    ui.Describe(app.get());
    Settings& settings = app->GetSettings();
    ASSERT_TRUE(UseTestServer(settings));
    ui.SetEnabled("开服", true);
  }
  // Also runs after a skip, when app is still null. The child is ended before the workers are
  // joined, since joining first could wait on a server that nobody stops.
  void TearDown() override {
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app->Server().Control().JoinWorkers();
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  // The wait for the server's end runs on the restore's thread: real time.
  Clock& clock = SystemClock();
  std::unique_ptr<Application> app;
};

TEST_F(RestoreEndToEnd, ARunningServerIsStoppedFirstThenTheWorldRestored) {
  platform::MakeDirectories(dir.File("world"));
  WriteFile(dir.File("world/level.dat"), "backed up");
  ASSERT_TRUE(app->Backup().Backup().RunHere().ok);
  WriteFile(dir.File("world/level.dat"), "played on");

  app->Server().Launch();
  // The restore has to meet a server that is really up, otherwise the path that stops it first
  // would not be taken.
  ASSERT_TRUE(poster.DrainUntil([&] { return app->Server().Control().StatusRunning(); }, 60000))
      << app->Server().Text().Snapshot();
  ui.Click(std::string(bw::kOpenButton.name));
  ASSERT_EQ(ui.Items(bw::kList.name).size(), 1u) << ui.Text(bw::kStatus.name);
  ui.SetCurrentIndex(bw::kList.name, 0);
  // Yes to the restore, No to starting the server afterwards. Stopping the running server takes no
  // answer of its own, which is why two boxes are expected in the end.
  ui.answers = {mb::kIdYes, mb::kIdNo};
  ui.Click(bw::kRestore.name);
  ASSERT_TRUE(WaitIdle(*app, poster)) << app->Server().Text().Snapshot();
  ASSERT_GE(ui.boxes.size(), 1u);
  const std::string console = app->Server().Text().Snapshot();
  EXPECT_NE(console.find("正在关闭服务器，关闭后恢复备份"), std::string::npos) << console;
  EXPECT_NE(console.find("恢复备份完成"), std::string::npos) << console;
  // The server had the world open until it was stopped, so this also shows that nothing it saved
  // on the way out replaced the restored file.
  EXPECT_EQ(ReadAll(dir.File("world/level.dat")), "backed up");
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_NE(ui.boxes[1].text.find("是否现在启动服务器"), std::string::npos) << ui.boxes[1].text;
  EXPECT_FALSE(app->Server().Process().IsRunning());
}

}  // namespace
}  // namespace vestrant
