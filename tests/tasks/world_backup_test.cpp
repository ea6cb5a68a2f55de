// World backups without a real server: what goes into the archive, the save
// pause around it, retention, refusals and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>

#include "base/bytes.h"
#include "platform/child_process.h"
#include "platform/file_io.h"
#include "tasks/backup_fixture.h"
#include "tasks/world_archive.h"

namespace vestrant {
namespace {

using testing::BackupFixture;
using testing::FileMap;
using testing::FilesOf;
using testing::ReadArchive;

std::string OnlyArchive(BackupFixture& f, const std::string& folder = "backups") {
  std::vector<std::string> names = f.Archives(folder);
  EXPECT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  return names.empty() ? std::string() : f.Path(folder + "/" + names.front());
}

TEST(WorldBackupTest, ArchivesTheWorldWithNetherAndEndFileByFileWithoutTheLocks) {
  BackupFixture f;
  f.Write("server.properties", "#Minecraft server properties\r\nlevel-name=survival\r\nserver-port=0\r\n");
  FileMap world = f.MakeWorld("survival", true, true);
  f.MakeWorld("world");  // another level's folder stays out
  bool finished_ok = false;
  std::string finished_path;
  BackupHooks hooks = f.Hooks(false);
  hooks.finished = [&](bool ok, const std::string& path) {
    finished_ok = ok;
    finished_path = path;
  };
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, hooks);
  BackupOutcome outcome = backup.RunHere();
  ASSERT_TRUE(outcome.ok) << outcome.failure << "\n" << f.AllMessages();

  const std::string archive = OnlyArchive(f);
  EXPECT_EQ(outcome.archive_path, archive);
  const std::string name = testing::BaseName(archive);
  EXPECT_TRUE(IsArchiveOf(name, "survival", f.Tag())) << name;
  std::string error;
  FileMap read = ReadArchive(archive, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(FilesOf(read), world);
  EXPECT_EQ(read.count("survival/data/"), 1u) << "empty folders are kept";
  EXPECT_EQ(read.count("survival/session.lock"), 0u);
  EXPECT_EQ(outcome.archive_bytes, std::filesystem::file_size(archive));
  EXPECT_TRUE(f.commands.empty()) << "no server, no save commands";

  const std::string messages = f.AllMessages();
  EXPECT_TRUE(finished_ok);
  EXPECT_EQ(finished_path, archive);
  EXPECT_TRUE(Contains(messages, "开始备份世界：survival\n")) << messages;
  for (int p = 10; p <= 100; p += 10) {
    EXPECT_TRUE(Contains(messages, "备份进度：" + std::to_string(p) + "%\n")) << messages;
  }
  EXPECT_TRUE(Contains(messages, "已跳过（服务器的锁定文件）：survival/session.lock")) << messages;
  EXPECT_TRUE(Contains(messages, "已跳过（服务器的锁定文件）：survival_nether/session.lock")) << messages;
  EXPECT_TRUE(Contains(messages, "世界备份完成：" + name + "，大小 ")) << messages;
  EXPECT_TRUE(Contains(messages, " KB，用时 0.0 秒")) << messages;
  EXPECT_FALSE(Contains(messages, "失败")) << messages;
}

TEST(WorldBackupTest, LevelNameFromTheServerProperties) {
  struct Case {
    std::string text, level;
  } cases[] = {
      {"", "world"},
      {"server-port=0\n", "world"},
      {"level-name=\r\n", "world"},
      {"level-name=survival\r\nx=1\r\n", "survival"},
      {"level-name=  spaced\n", "spaced"},
      {"my-level-name=other\nlevel-name=main\n", "main"},
      {"level-name=a\\\\b\\:c\n", "a\\b:c"},
      // Java writes what Latin-1 lacks as \u escapes.
      {"level-name=\\u4E16\\u754C\n", "世界"},
      {"level-name=w\\u00e9lt\n", "wélt"},
      // As the server reads it, not the first "level-name=" at a line start.
      {"level-name=old\nlevel-name = real\n", "real"},
      {"level-name:colon\n", "colon"},
      {"motd=x\rlevel-name=cr\rpvp=true\r", "cr"},
      {"level-name=wor\\\n    ld2\n", "world2"},
      {"#level-name=commented\n", "world"},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelNameFromProperties(c.text), c.level) << c.text;
}

TEST(WorldBackupTest, TheWorldTheServerReadsIsTheOneArchived) {
  BackupFixture f;
  f.MakeWorld("decoy", false);
  const FileMap real = f.MakeWorld("real", false);
  f.Write("server.properties", "level-name=decoy\r\nlevel-name = real\r\n");
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
  BackupOutcome outcome = backup.RunHere();
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  EXPECT_TRUE(IsArchiveOf(testing::BaseName(outcome.archive_path), "real", f.Tag())) << outcome.archive_path;
  EXPECT_EQ(FilesOf(ReadArchive(outcome.archive_path)), real);

  // A file the server refuses as a whole names no world: no guess is archived.
  f.Write("server.properties", "motd=x\nlevel-name=real\nbad=\\u12\n");
  outcome = backup.RunHere();
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(Contains(outcome.failure, "server.properties 第 3 行的 \\u 转义不完整")) << outcome.failure;
  EXPECT_EQ(f.Archives().size(), 1u);
}

TEST(WorldBackupTest, ChineseLevelNameNamesTheFolderAndTheArchive) {
  BackupFixture f;
  f.Write("server.properties", "level-name=\\u4E16\\u754C\r\n");
  FileMap world = f.MakeWorld("世界", false);
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
  ASSERT_TRUE(backup.RunHere().ok) << f.AllMessages();
  const std::string archive = OnlyArchive(f);
  EXPECT_TRUE(IsArchiveOf(testing::BaseName(archive), "世界", f.Tag())) << archive;
  EXPECT_EQ(FilesOf(ReadArchive(archive)), world);
}

TEST(WorldBackupTest, ArchiveNamesAndTheirStems) {
  EXPECT_EQ(ArchiveStem("world"), "world");
  EXPECT_EQ(ArchiveStem("worlds/main"), "worlds_main");
  EXPECT_EQ(ArchiveStem("a:b*c?"), "a_b_c_");
  // The same folder gives the same part, another folder another one.
  EXPECT_EQ(ServerTag("/srv/a"), ServerTag("/srv/a/"));
  EXPECT_NE(ServerTag("/srv/a"), ServerTag("/srv/b"));
  EXPECT_EQ(ServerTag("/srv/a").size(), 8u);

  struct Case {
    const char* file;
    bool parsed;
    const char* stem = "";
    const char* server = "";
    bool complete = true;
    bool temporary = false;
  } cases[] = {
      {"world-0badc0de-20240131-235959.zip", true, "world", "0badc0de"},
      {"world-0badc0de-20240131-235959-incomplete.zip", true, "world", "0badc0de", false},
      {"world-0badc0de-20240131-235959.zip.part", true, "world", "0badc0de", true, true},
      {"my-world-0badc0de-20240131-235959.zip", true, "my-world", "0badc0de"},
      {"世界-0badc0de-20240131-235959.zip", true, "世界", "0badc0de"},
      // From before the server part: read, with no server.
      {"world-20240131-235959.zip", true, "world", ""},
      {"world-20240131-235959.zip.part", true, "world", "", true, true},
      {"world_nether-20240131-235959.zip", true, "world_nether", ""},
      {"world-0BADC0DE-20240131-235959.zip", true, "world-0BADC0DE", ""},  // not a part we write
      {"world-20240131-235959-incomplete.zip", false},
      {"world-0badc0de-2024013-235959.zip", false},
      {"world-0badc0de-20240131-23595x.zip", false},
      {"-20240131-235959.zip", false},
      {"world-0badc0de-20240131-235959.zip.bak", false},
      {"notes.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<ArchiveName> n = ParseArchiveName(c.file);
    ASSERT_EQ(n.has_value(), c.parsed);
    if (!n) continue;
    EXPECT_EQ(n->stem, c.stem);
    EXPECT_EQ(n->server, c.server);
    EXPECT_EQ(n->complete, c.complete);
    EXPECT_EQ(n->temporary, c.temporary);
    EXPECT_EQ(n->stamp, "20240131-235959");
    EXPECT_EQ(BuildArchiveName(*n), c.file) << "built back the same";
  }
  EXPECT_TRUE(IsArchiveOf("world-0badc0de-20240131-235959.zip", "world", "0badc0de"));
  EXPECT_TRUE(IsArchiveOf("world-0badc0de-20240131-235959-incomplete.zip", "world", "0badc0de"));
  EXPECT_FALSE(IsArchiveOf("world-0badc0de-20240131-235959.zip.part", "world", "0badc0de"));
  EXPECT_FALSE(IsArchiveOf("world-0badc0de-20240131-235959.zip", "world", "12345678")) << "another server's";
  EXPECT_FALSE(IsArchiveOf("world-0badc0de-20240131-235959.zip", "world_nether", "0badc0de"));
  EXPECT_FALSE(IsArchiveOf("world-20240131-235959.zip", "world", "")) << "an older name is nobody's";
}

TEST(WorldBackupTest, SaveConfirmationLines) {
  struct Case {
    const char* line;
    bool confirms;
  } cases[] = {
      {"[12:00:00] [Server thread/INFO]: Saved the world", true},
      {"[12:00:00 INFO]: Saved the game", true},
      {"[12:00:00] [Server thread/INFO] [minecraft/DedicatedServer]: Saved the game\r", true},
      {"[12:00:00 INFO]: CONSOLE: Save complete.", true},
      {">[12:00:00 INFO]: Saved the world", true},
      {"\x1b[0m[12:00:00 INFO]: Saved the game\x1b[m", true},
      {"December 31st 2026, 16:25:16 [INFO]: Saved the game", true},
      {"2026-12-31 12:34:56 [INFO] CONSOLE: Save complete.", true},
      {"Saved the world", false},  // no log line of the server's
      {"[12:00:00] [Server thread/INFO]: Saving...", false},
      {"[12:00:00 INFO]: Saving the game (this may take a moment!)", false},
      {"[12:00:00 INFO]: <Steve> Saved the world", false},
      {"[12:00:00 INFO]: [Steve: Saved the world]", false},
      {"[12:00:00 INFO]: <Steve> x]: Saved the world", false},
      {"[12:00:00 INFO]: [Server] Saved the game", false},
      {"[12:00:00 INFO]: <Steve> x]: CONSOLE: Save complete.", false},
      {"[12:00:00 INFO]: * Steve Saved the game", false},
      {"[12:00:00 INFO]: Saved the world!", false},
      {"[12:00:00 INFO]: CONSOLE: Forcing save..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSaveConfirmation(c.line), c.confirms) << c.line;
}

// A running server that replies to "save-all" with these lines, in pieces.
struct ReplyingServer {
  std::string reply;
  WorldBackup* backup = nullptr;
  void operator()(std::string_view command) const {
    if (command != "save-all flush") return;
    for (std::size_t i = 0; i < reply.size(); i += 7) backup->OnConsoleOutput(std::string_view(reply).substr(i, 7));
  }
};

TEST(WorldBackupTest, RunningServerIsPausedSavedAndResumedAroundTheArchive) {
  const char* replies[] = {
      "[12:00:00] [Server thread/INFO]: Saving...\n[12:00:00] [Server thread/INFO]: Saved the world\n",
      "[12:00:00 INFO]: Saving the game (this may take a moment!)\r\n[12:00:01 INFO]: Saved the game\r\n>",
      "[12:00:00 INFO]: CONSOLE: Forcing save..\n[12:00:00 INFO]: CONSOLE: Save complete.\n",
  };
  for (const char* reply : replies) {
    BackupFixture f;
    FileMap world = f.MakeWorld("world");
    BackupHooks hooks = f.Hooks(true);
    ReplyingServer server{reply};
    auto record = hooks.send_command;
    hooks.send_command = [&](std::string_view c) {
      record(c);
      server(c);
      return true;
    };
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, hooks);
    server.backup = &backup;
    ASSERT_TRUE(backup.RunHere().ok) << f.AllMessages();
    EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all flush", "save-on"})) << reply;
    EXPECT_TRUE(f.clock.Sleeps().empty()) << "the confirmation came at once";
    const std::string messages = f.AllMessages();
    EXPECT_TRUE(Contains(messages, "服务器已保存世界，开始打包。")) << messages;
    EXPECT_TRUE(Contains(messages, "已发送 save-on，服务器恢复自动保存。")) << messages;
    EXPECT_EQ(FilesOf(ReadArchive(OnlyArchive(f))), world);
  }
}

// This server's archive of the world "world" made on that day of January 2024.
std::string OldName(BackupFixture& f, int day, bool complete = true) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "202401%02d-120000", day);
  return BuildArchiveName({"world", f.Tag(), stamp, complete});
}

// 12 archives of this world and the names retention must leave alone: the
// other world's, another server's of the same world, one from before the
// server part, and a file of the user's.
void MakeOldArchives(BackupFixture& f, const std::string& folder = "backups") {
  for (int day = 1; day <= 12; ++day) f.Write(folder + "/" + OldName(f, day), "old");
  f.Write(folder + "/world_nether-" + f.Tag() + "-20230101-120000.zip", "other world");
  const std::string other_server = ServerTag(f.Path("elsewhere"));
  f.Write(folder + "/world-" + other_server + "-20230101-120000.zip", "other server");
  f.Write(folder + "/world-" + other_server + "-20230101-120000.zip.part", "other server, writing");
  f.Write(folder + "/world-20230101-120000.zip", "from an older version");
  f.Write(folder + "/notes.txt", "mine");
}
constexpr std::size_t kLeftAlone = 5;

TEST(WorldBackupTest, WithoutConfirmationInSixtySecondsNothingIsArchived) {
  BackupFixture f;
  f.MakeWorld("world");
  MakeOldArchives(f);
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(true));
  // Output from before the save-all does not count.
  backup.OnConsoleOutput("[12:00:00 INFO]: Saved the world\n");
  const std::vector<std::string> before = f.Archives();
  const BackupOutcome outcome = backup.RunHere();
  EXPECT_FALSE(outcome.ok);
  int waited = 0;
  for (int ms : f.clock.Sleeps()) waited += ms;
  EXPECT_GE(waited, 60000);
  EXPECT_LT(waited, 61000);
  EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all flush", "save-on"}));
  const std::string messages = f.AllMessages();
  EXPECT_TRUE(Contains(messages, "已发送 save-on，服务器恢复自动保存。\n世界备份失败：60秒内没有收到服务器的保存确认"))
      << messages;
  EXPECT_TRUE(Contains(messages, "备份已取消。")) << messages;
  EXPECT_EQ(f.Archives(), before) << "no archive, nothing deleted";
}

TEST(WorldBackupTest, ServerThatStopsDuringTheWaitEndsTheWait) {
  BackupFixture f;
  f.MakeWorld("world");
  BackupHooks hooks = f.Hooks(true);
  int asked = 0;
  hooks.is_running = [&] { return ++asked <= 3; };
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, hooks);
  ASSERT_TRUE(backup.RunHere().ok) << f.AllMessages();
  EXPECT_LT(f.clock.Sleeps().size(), 5u);
  EXPECT_EQ(f.commands.back(), "save-on");
  EXPECT_TRUE(Contains(f.AllMessages(), "服务器已经关闭，直接打包。"));
}

TEST(WorldBackupTest, SecondBackupWhileOneRunsIsRefusedAndWaitersRunAfterIt) {
  BackupFixture f;
  f.MakeWorld("world");
  std::promise<void> paused, release;
  std::shared_future<void> released = release.get_future().share();
  BackupHooks hooks = f.Hooks(true);
  auto record = hooks.send_command;
  WorldBackup* running = nullptr;
  hooks.send_command = [&, released](std::string_view c) {
    record(c);
    if (c == "save-off") {
      paused.set_value();
      released.wait();
    }
    if (c == "save-all flush") running->OnConsoleOutput("[12:00:00] [Server thread/INFO]: Saved the game\n");
    return true;
  };
  WorldBackup backup(f.run_dir, f.settings, f.poster, SystemClock(), hooks, BackupOptions{1, 6, 50, 5});
  running = &backup;
  ASSERT_TRUE(backup.Start());
  paused.get_future().wait();
  EXPECT_TRUE(backup.IsRunning());
  EXPECT_FALSE(backup.Start());
  EXPECT_FALSE(backup.RunHere().ok);
  bool waiter_ran = false;
  backup.RunWhenIdle([&] { waiter_ran = true; });
  f.poster.Drain();
  EXPECT_FALSE(waiter_ran);
  const std::string early = f.AllMessages();
  EXPECT_TRUE(Contains(early, "已有一个世界备份正在进行，请等它完成后再试。\n已有一个世界备份正在进行")) << early;

  release.set_value();
  backup.WaitUntilIdle();
  EXPECT_FALSE(backup.IsRunning());
  f.poster.Drain();
  EXPECT_TRUE(waiter_ran);
  EXPECT_EQ(f.Archives().size(), 1u);
  bool at_once = false;
  backup.RunWhenIdle([&] { at_once = true; });
  EXPECT_TRUE(at_once);
}

TEST(WorldBackupTest, RetentionDeletesTheOldestBeyondKeepOnlyAfterSuccess) {
  struct Case {
    const char* keep;  // nullptr: not set
    std::size_t world_archives;
  } cases[] = {{nullptr, 10}, {"10", 10}, {"3", 3}, {"0", 13}, {"junk", 10}};
  for (const Case& c : cases) {
    BackupFixture f;
    f.MakeWorld("world");
    MakeOldArchives(f);
    if (c.keep) {
      ASSERT_TRUE(f.settings.WriteSetting("VestrantBackup", "Keep", c.keep));
    }
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
    BackupOutcome outcome = backup.RunHere();
    ASSERT_TRUE(outcome.ok) << f.AllMessages();
    std::vector<std::string> names = f.Archives();
    std::vector<std::string> kept;
    for (const std::string& n : names) {
      if (IsArchiveOf(n, "world", f.Tag())) kept.push_back(n);
    }
    SCOPED_TRACE(c.keep ? c.keep : "(unset)");
    ASSERT_EQ(kept.size(), c.world_archives);
    EXPECT_EQ(kept.back(), testing::BaseName(outcome.archive_path)) << "the new one stays";
    if (c.world_archives < 13) {
      // The newest old ones stay: days 12, 11, ... down to 14 - kept.
      EXPECT_EQ(kept.front(), OldName(f, static_cast<int>(14 - c.world_archives)));
      EXPECT_EQ(outcome.deleted.size(), 13 - c.world_archives);
      EXPECT_TRUE(Contains(f.AllMessages(), "按保留份数删除了旧备份：" + OldName(f, 1))) << f.AllMessages();
    }
    EXPECT_EQ(names.size(), kept.size() + kLeftAlone) << ::testing::PrintToString(names);
  }
}

TEST(WorldBackupTest, ABackupThatLacksAFileIsKeptAsIncompleteAndDeletesNothing) {
  // What happens to the last region file once the first file has been read.
  enum class Change { kVanishes, kGrows };
  for (Change change : {Change::kVanishes, Change::kGrows}) {
    SCOPED_TRACE(change == Change::kVanishes ? "vanishes" : "grows");
    BackupFixture f;
    f.MakeWorld("world", false);
    MakeOldArchives(f);
    f.Write("backups/" + OldName(f, 13, false), "an incomplete one, newer than the complete ones");
    ASSERT_TRUE(f.settings.WriteSetting("VestrantBackup", "Keep", "1"));
    const std::vector<std::string> before = f.Archives();
    bool changed = false;
    BackupOptions options{1, 6, 0, 50};
    options.progress = [&](std::uint64_t) {
      if (std::exchange(changed, true)) return;
      const std::string region = f.Path("world/region/r.0.0.mca");
      if (change == Change::kVanishes) {
        std::filesystem::remove(region);
      } else {
        f.Write("world/region/r.0.0.mca", testing::ReadFile(region) + "grown");
      }
    };
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false), options);
    const BackupOutcome outcome = backup.RunHere();
    ASSERT_TRUE(outcome.ok) << outcome.failure << f.AllMessages();
    EXPECT_FALSE(outcome.complete);
    ASSERT_EQ(outcome.missing.size(), 1u) << "the lock is no loss";
    EXPECT_EQ(outcome.missing[0].name, "world/region/r.0.0.mca");
    const std::optional<ArchiveName> name = ParseArchiveName(testing::BaseName(outcome.archive_path));
    ASSERT_TRUE(name.has_value()) << outcome.archive_path;
    EXPECT_FALSE(name->complete);
    EXPECT_TRUE(EndsWith(outcome.archive_path, "-incomplete.zip")) << outcome.archive_path;
    const std::string messages = f.AllMessages();
    EXPECT_TRUE(Contains(messages, "世界备份不完整：" + testing::BaseName(outcome.archive_path))) << messages;
    EXPECT_TRUE(Contains(messages, "缺少或不可靠的文件：world/region/r.0.0.mca\n")) << messages;
    EXPECT_FALSE(Contains(messages, "世界备份完成")) << messages;
    EXPECT_TRUE(outcome.deleted.empty());
    std::vector<std::string> after = f.Archives();
    std::erase(after, testing::BaseName(outcome.archive_path));
    EXPECT_EQ(after, before) << "Keep 1, yet nothing deleted";

    // The next complete one makes retention run: this server's complete
    // archives beyond Keep go, and so does the incomplete one older than it.
    std::filesystem::remove(f.Path("world/region/r.0.0.mca"));
    changed = true;
    const BackupOutcome next = backup.RunHere();
    ASSERT_TRUE(next.ok && next.complete) << f.AllMessages();
    std::vector<std::string> complete;
    for (const std::string& n : f.Archives()) {
      if (IsArchiveOf(n, "world", f.Tag()) && ParseArchiveName(n)->complete) complete.push_back(n);
      EXPECT_NE(n, OldName(f, 13, false));
    }
    EXPECT_EQ(complete, std::vector<std::string>{testing::BaseName(next.archive_path)});
    EXPECT_GE(next.deleted.size(), 13u);
  }
}

TEST(WorldBackupTest, FailuresSayWhyLeaveNoArchiveAndDeleteNothing) {
  enum class Setup { kNoWorld, kDirUnderAFile, kBackupsIsAFile, kDiskFull };
  struct Case {
    Setup setup;
    const char* why;
    bool save_commands;  // a running server gets them (and always save-on)
  } cases[] = {
      {Setup::kNoWorld, "世界备份失败：找不到世界文件夹 ", false},
      {Setup::kDirUnderAFile, "世界备份失败：无法创建备份目录 ", false},
      {Setup::kBackupsIsAFile, "世界备份失败：无法创建备份目录 ", false},
      {Setup::kDiskFull, "世界备份失败：磁盘空间不足，没有写完的备份文件已删除。", true},
  };
  for (const Case& c : cases) {
    BackupFixture f;
    if (c.setup != Setup::kNoWorld) f.MakeWorld("world");
    if (c.setup == Setup::kDirUnderAFile) {
      f.Write("a-file", "x");
      ASSERT_TRUE(f.settings.WriteSetting("VestrantBackup", "Dir", "a-file/backups"));
    }
    if (c.setup == Setup::kBackupsIsAFile) f.Write("backups", "x");
    if (c.setup == Setup::kNoWorld || c.setup == Setup::kDiskFull) MakeOldArchives(f);
    if (c.setup == Setup::kDiskFull) platform::SetDiskFullAfterForTesting(".zip.part", 100000);
    // A running server that confirms at once, so that the failure comes from the archive.
    BackupHooks hooks = f.Hooks(true);
    auto record = hooks.send_command;
    bool part_at_save_on = false;  // the server may save again only once the disk has room
    WorldBackup* running = nullptr;
    hooks.send_command = [&](std::string_view command) {
      if (command == "save-on") {
        for (const std::string& n : f.Archives())
          part_at_save_on = part_at_save_on || (EndsWith(n, ".zip.part") && Contains(n, f.Tag()));
      }
      if (command == "save-all flush") running->OnConsoleOutput("[12:00:00 INFO]: Saved the game\n");
      return record(command);
    };
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, hooks, BackupOptions{2, 6, 0, 50});
    running = &backup;
    BackupOutcome outcome = backup.RunHere();
    EXPECT_FALSE(part_at_save_on);
    platform::SetDiskFullAfterForTesting("", 0);
    const std::string messages = f.AllMessages();
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(Contains(messages, c.why)) << messages;
    if (c.save_commands) {
      EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all flush", "save-on"}));
    } else {
      EXPECT_TRUE(f.commands.empty()) << "nothing to save for: no pause";
    }
    if (c.setup == Setup::kNoWorld || c.setup == Setup::kDiskFull) {
      std::vector<std::string> names = f.Archives();
      EXPECT_EQ(names.size(), 12 + kLeftAlone)
          << "no new archive, no temporary file, none deleted: " << ::testing::PrintToString(names);
      for (const std::string& n : names) {
        if (!Contains(n, ServerTag(f.Path("elsewhere")))) {
          EXPECT_FALSE(EndsWith(n, ".part")) << n;
        }
      }
    }
  }
}

TEST(WorldBackupTest, DirSettingPutsTheArchivesElsewhere) {
  BackupFixture f;
  FileMap world = f.MakeWorld("world");
  testing::TempDir elsewhere;
  // Inside the world itself too: the archive does not take itself in.
  for (const std::string& dir :
       {std::string("saves/world-backups"), elsewhere.Path() + "/deep/er", std::string("world/backups")}) {
    ASSERT_TRUE(f.settings.WriteSetting("VestrantBackup", "Dir", dir));
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
    BackupOutcome outcome = backup.RunHere();
    ASSERT_TRUE(outcome.ok) << f.AllMessages();
    const std::string expected_dir = platform::IsAbsolutePath(dir) ? dir : f.Path(dir);
    EXPECT_EQ(backup.BackupDirectory(), expected_dir);
    EXPECT_EQ(std::filesystem::path(outcome.archive_path).parent_path(), std::filesystem::path(expected_dir));
    FileMap read = ReadArchive(outcome.archive_path);
    EXPECT_EQ(FilesOf(read), world);
    EXPECT_EQ(read.count("world/backups/"), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(f.Path("backups")));
}

TEST(WorldBackupTest, LevelNameOutsideTheRunDirectoryIsRefused) {
  for (const char* level : {"../elsewhere", "a/../../b", "/etc", "C:\\x"}) {
    BackupFixture f;
    f.Write("server.properties", std::string("level-name=") + level + "\n");
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(true));
    EXPECT_FALSE(backup.RunHere().ok);
    EXPECT_TRUE(Contains(f.AllMessages(), "level-name 不是服务器目录里的文件夹")) << level;
    EXPECT_TRUE(f.commands.empty());
  }
}

TEST(WorldBackupTest, KilledHalfWayLeavesNoArchiveUnderTheFinalName) {
#ifndef VESTRANT_BACKUP_CHILD
  GTEST_SKIP() << "the backup child was not built";
#else
  BackupFixture f;
  FileMap world = f.MakeWorld("world");
  for (int i = 0; i < 8; ++i)
    f.Write("world/region/r.9." + std::to_string(i) + ".mca", testing::RegionBytes(20 + i, 64));
  auto child = platform::ChildProcess::Start(
      std::string("\"") + VESTRANT_BACKUP_CHILD + "\" \"" + f.dir.Path() + "\" --pause-at-progress", f.dir.Path(), 0);
  ASSERT_TRUE(child);
  std::string output;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Contains(output, "PAUSED") && std::chrono::steady_clock::now() < limit) {
    if (!child->WaitReadable(200)) continue;
    std::string part = child->Read(4096);
    if (part.empty()) break;
    output += part;
  }
  ASSERT_TRUE(Contains(output, "PAUSED")) << output;
  // Half-way: part of the archive is on the disk, under its temporary name.
  std::vector<std::string> names = f.Archives();
  ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  EXPECT_TRUE(EndsWith(names[0], ".zip.part")) << names[0];
  EXPECT_GT(std::filesystem::file_size(f.Path("backups/" + names[0])), 0u);
  ASSERT_TRUE(child->Terminate());
  for (int i = 0; i < 200 && child->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  names = f.Archives();
  for (const std::string& n : names) EXPECT_FALSE(EndsWith(n, ".zip")) << n;

  // The next backup clears what the killed one left.
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
  ASSERT_TRUE(backup.RunHere().ok) << f.AllMessages();
  names = f.Archives();
  ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  EXPECT_TRUE(IsArchiveOf(names[0], "world", f.Tag()));
#endif
}

TEST(WorldBackupTest, UnreadableFilesAreSkippedAndListed) {
  // A file that vanishes between the listing and its turn stands in for one
  // the system will not let us read.
  BackupFixture f;
  FileMap world = f.MakeWorld("world", false);
  ArchiveList list;
  ASSERT_TRUE(CollectFolder(f.Path("world"), "world", list));
  std::filesystem::remove(f.Path("world/region/r.0.-1.mca"));
  world.erase("world/region/r.0.-1.mca");
  // And one the server writes to meanwhile: archived, and said to have changed.
  world["world/level.dat"] += "more";
  f.Write("world/level.dat", world["world/level.dat"]);
  ZipWriteOptions options;
  options.workers = 3;
  const std::string path = f.Path("out.zip");
  ZipResult result = WriteZip(path, list.items, options);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_EQ(result.unreadable[0].name, "world/region/r.0.-1.mca");
  ASSERT_EQ(result.changed.size(), 1u);
  EXPECT_EQ(result.changed[0].name, "world/level.dat");
  EXPECT_EQ(CheckZip(path, result.entries, 2), "");
  EXPECT_EQ(FilesOf(ReadArchive(path)), world);
}

TEST(WorldBackupTest, CheckFindsAnArchiveThatDiffersFromWhatWasWritten) {
  BackupFixture f;
  f.MakeWorld("world", false);
  ArchiveList list;
  ASSERT_TRUE(CollectFolder(f.Path("world"), "world", list));
  const std::string path = f.Path("out.zip");
  ZipResult result = WriteZip(path, list.items, ZipWriteOptions{});
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(CheckZip(path, result.entries, 1), "");

  std::vector<WrittenEntry> fewer(result.entries.begin(), result.entries.end() - 1);
  EXPECT_NE(CheckZip(path, fewer, 1), "");
  std::vector<WrittenEntry> other_crc = result.entries;
  other_crc[2].crc ^= 1;
  EXPECT_NE(CheckZip(path, other_crc, 2), "");

  // One flipped byte inside the deflated data of the biggest entry.
  std::string bytes = testing::ReadFile(path);
  const std::size_t at = bytes.size() / 2;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
  testing::WriteFile(path, bytes);
  EXPECT_NE(CheckZip(path, result.entries, 3), "");
  // Cut short, as by a crash: no central directory.
  testing::WriteFile(path, bytes.substr(0, at));
  EXPECT_NE(CheckZip(path, result.entries, 1), "");
}

}  // namespace
}  // namespace vestrant
