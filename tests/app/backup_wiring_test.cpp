// The world backup as the application wires it: the task action, the
// buttons' calls and the launch it holds back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/backup/backup_feature.h"
#include "app/console/console_feature.h"
#include "app/tasks/tasks_feature.h"
#include "platform/fs.h"
#include "tasks/archive_name.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

// Drains what the backup posts until it has ended.
bool WaitIdle(Application& app, testing::QueuePoster& poster) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app.Backup().Backup().IsRunning() && std::chrono::steady_clock::now() < deadline) {
    poster.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  poster.Drain();
  return !app.Backup().Backup().IsRunning();
}

TEST(BackupWiringTest, PeriodicBackupTaskArchivesTheWorldOfAStoppedServer) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("server.properties"), "level-name=world\n");
  platform::MakeDirectory(dir.File("world"));
  testing::WriteFile(dir.File("world/level.dat"), std::string(4096, 'x'));
  testing::WriteFile(dir.File("MCtime.cfg"),
                     "[VestrantEXcko]\nName=1\\\\\\///\n[1]\nGN=4\nSX=1\nCMD=NULL\nTime=1\nBZ=\nTime2=30\n");
  testing::FakeUi ui;
  testing::QueuePoster poster;
  testing::FakeClock clock;
  Application app(RunDir(dir.Path()), ui, poster, clock);

  app.Tasks().Tasks().Scheduler().Tick();
  ASSERT_TRUE(app.Backup().Backup().IsRunning() || !platform::ListDirectory(dir.File("backups")).empty());
  // No server may start on a world being archived: the launch comes after it.
  const bool launched_during = app.Backup().Backup().IsRunning();
  if (launched_during) {
    app.Server().Launch();
    EXPECT_FALSE(app.Server().Process().IsRunning());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(app.Server().Text().Snapshot().find("正在备份世界，备份完成后再开启服务器。"), std::string::npos);
  }
  ASSERT_TRUE(WaitIdle(app, poster));

  const auto archives = platform::ListDirectory(dir.File("backups"));
  ASSERT_EQ(archives.size(), 1u);
  const std::optional<ArchiveName> name = ParseArchiveName(archives[0]);
  ASSERT_TRUE(name.has_value()) << archives[0];
  EXPECT_TRUE(IsArchiveOf(archives[0], "world", ServerTag(dir.Path()))) << archives[0];
  EXPECT_TRUE(name->complete);
  if (launched_during) {
    // The launch that waited, of a server that has no jar: automatic, so a
    // notice and no box.
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_FALSE(ui.notices.empty());
    EXPECT_NE(ui.notices.back().find("无法找到服务端文件"), std::string::npos) << ui.notices.back();
  } else {
    const std::string console = app.Server().Text().Snapshot();
    EXPECT_NE(console.find("世界备份完成"), std::string::npos) << console;
  }
  EXPECT_EQ(IniFile(dir.File("MCtime.cfg")).Read("1", "Time"), "30");
}

TEST(BackupWiringTest, AStopAskedDuringABackupStillComes) {
  testing::TempDir dir;
  testing::FakeUi ui;
  testing::QueuePoster poster;
  testing::FakeClock clock;
  Application app(RunDir(dir.Path()), ui, poster, clock);
  // No world folder: the backup fails at once, and the stop runs after it.
  app.Backup().Start();
  app.Server().Stop();
  ASSERT_TRUE(WaitIdle(app, poster));
  EXPECT_EQ(ui.Text("状态"), "Minecraft 服务器控制台  当前：服务器关闭");
  EXPECT_NE(app.Server().Text().Snapshot().find("世界备份失败"), std::string::npos);
}

}  // namespace
}  // namespace vestrant
