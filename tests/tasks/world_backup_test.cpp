// World backups without a real server: what goes into the archive, the save
// pause around it, retention, refusals and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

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
  EXPECT_TRUE(IsArchiveOf(name, "survival")) << name;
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
  EXPECT_TRUE(IsArchiveOf(testing::BaseName(outcome.archive_path), "real")) << outcome.archive_path;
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
  EXPECT_TRUE(IsArchiveOf(testing::BaseName(archive), "世界")) << archive;
  EXPECT_EQ(FilesOf(ReadArchive(archive)), world);
}

TEST(WorldBackupTest, ArchiveNamesAndTheirStems) {
  EXPECT_EQ(ArchiveStem("world"), "world");
  EXPECT_EQ(ArchiveStem("worlds/main"), "worlds_main");
  EXPECT_EQ(ArchiveStem("a:b*c?"), "a_b_c_");
  EXPECT_TRUE(IsArchiveOf("world-20240131-235959.zip", "world"));
  EXPECT_FALSE(IsArchiveOf("world-20240131-235959.zip.part", "world"));
  EXPECT_FALSE(IsArchiveOf("world_nether-20240131-235959.zip", "world"));
  EXPECT_FALSE(IsArchiveOf("world-2024013-235959.zip", "world"));
  EXPECT_FALSE(IsArchiveOf("world-20240131-23595x.zip", "world"));
  EXPECT_FALSE(IsArchiveOf("notes.txt", "world"));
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
    if (command != "save-all") return;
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
    EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all", "save-on"})) << reply;
    EXPECT_TRUE(f.clock.Sleeps().empty()) << "the confirmation came at once";
    const std::string messages = f.AllMessages();
    EXPECT_TRUE(Contains(messages, "服务器已保存世界，开始打包。")) << messages;
    EXPECT_TRUE(Contains(messages, "已发送 save-on，服务器恢复自动保存。")) << messages;
    EXPECT_EQ(FilesOf(ReadArchive(OnlyArchive(f))), world);
  }
}

TEST(WorldBackupTest, WithoutConfirmationItWaitsSixtySecondsThenArchivesWhatIsOnDisk) {
  BackupFixture f;
  FileMap world = f.MakeWorld("world");
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(true));
  // Output from before the save-all does not count.
  backup.OnConsoleOutput("[12:00:00 INFO]: Saved the world\n");
  ASSERT_TRUE(backup.RunHere().ok) << f.AllMessages();
  int waited = 0;
  for (int ms : f.clock.Sleeps()) waited += ms;
  EXPECT_GE(waited, 60000);
  EXPECT_LT(waited, 61000);
  EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all", "save-on"}));
  EXPECT_TRUE(Contains(f.AllMessages(), "60秒内没有收到服务器的保存确认")) << f.AllMessages();
  EXPECT_EQ(FilesOf(ReadArchive(OnlyArchive(f))), world);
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
  hooks.send_command = [&, released](std::string_view c) {
    record(c);
    if (c == "save-off") {
      paused.set_value();
      released.wait();
    }
    return true;
  };
  WorldBackup backup(f.run_dir, f.settings, f.poster, SystemClock(), hooks, BackupOptions{1, 6, 50, 5});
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

// 12 archives of this world and the names retention must leave alone.
void MakeOldArchives(BackupFixture& f, const std::string& folder = "backups") {
  for (int day = 1; day <= 12; ++day) {
    char name[64];
    std::snprintf(name, sizeof name, "/world-202401%02d-120000.zip", day);
    f.Write(folder + name, "old");
  }
  f.Write(folder + "/world_nether-20230101-120000.zip", "other world");
  f.Write(folder + "/notes.txt", "mine");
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
      if (IsArchiveOf(n, "world")) kept.push_back(n);
    }
    SCOPED_TRACE(c.keep ? c.keep : "(unset)");
    ASSERT_EQ(kept.size(), c.world_archives);
    EXPECT_EQ(kept.back(), testing::BaseName(outcome.archive_path)) << "the new one stays";
    if (c.world_archives < 13) {
      // The newest old ones stay: days 12, 11, ... down to 14 - kept.
      char oldest_kept[64];
      std::snprintf(oldest_kept, sizeof oldest_kept, "world-202401%02d-120000.zip",
                    static_cast<int>(14 - c.world_archives));
      EXPECT_EQ(kept.front(), oldest_kept);
      EXPECT_EQ(outcome.deleted.size(), 13 - c.world_archives);
      EXPECT_TRUE(Contains(f.AllMessages(), "按保留份数删除了旧备份：world-20240101-120000.zip"));
    }
    EXPECT_EQ(names.size(), kept.size() + 2) << "the other world's archive and notes.txt stay";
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
    // A running server that never confirms: no wait at all (0 ms), so that
    // the failure comes from the archive.
    BackupHooks hooks = f.Hooks(true);
    auto record = hooks.send_command;
    bool part_at_save_on = false;  // the server may save again only once the disk has room
    hooks.send_command = [&](std::string_view command) {
      if (command == "save-on") {
        for (const std::string& n : f.Archives()) part_at_save_on = part_at_save_on || EndsWith(n, ".part");
      }
      return record(command);
    };
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, hooks, BackupOptions{2, 6, 0, 50});
    BackupOutcome outcome = backup.RunHere();
    EXPECT_FALSE(part_at_save_on);
    platform::SetDiskFullAfterForTesting("", 0);
    const std::string messages = f.AllMessages();
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(Contains(messages, c.why)) << messages;
    if (c.save_commands) {
      EXPECT_EQ(f.commands, (std::vector<std::string>{"save-off", "save-all", "save-on"}));
    } else {
      EXPECT_TRUE(f.commands.empty()) << "nothing to save for: no pause";
    }
    if (c.setup == Setup::kNoWorld || c.setup == Setup::kDiskFull) {
      std::vector<std::string> names = f.Archives();
      EXPECT_EQ(names.size(), 14u) << "no new archive, no temporary file, none deleted: "
                                   << ::testing::PrintToString(names);
      for (const std::string& n : names) EXPECT_FALSE(EndsWith(n, ".part")) << n;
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
  EXPECT_TRUE(IsArchiveOf(names[0], "world"));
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
  ZipWriteOptions options;
  options.workers = 3;
  const std::string path = f.Path("out.zip");
  ZipResult result = WriteZip(path, list.items, options);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_EQ(result.unreadable[0].name, "world/region/r.0.-1.mca");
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
