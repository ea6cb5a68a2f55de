/*
 * Backs up small worlds, restores them with RestoreWorld and compares the folders on disk before
 * and after. The trees are FileMaps, so one equality check covers names, bytes and empty folders
 * at once. A snapshot must be taken before the step that changes the disk, since nothing else
 * remembers the former state. Besides the round trip, the tests cover a disk that fills up during
 * the restore, a level in a subfolder restored twice, and the entry names an archive may hold.
 */
#include "tasks/world_restore.h"

#include <gtest/gtest.h>

#include "backup_fixture.h"

namespace vestrant {
namespace {

using testing::BackupFixture;
using testing::FileMap;

// Every file below `folder` of the run directory, by its "/" name from the
// run directory.
void Collect(BackupFixture& f, const std::string& relative, FileMap& out) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ReadDirectoryEntries(f.Path(relative), entries);
  for (const platform::DirectoryEntry& e : entries) {
    const std::string name = relative + "/" + e.name;
    if (e.info.kind == platform::FileInfo::Kind::kDirectory) {
      // A directory gets a key of its own ending in "/", so an empty folder that is lost or added
      // shows up as a difference too.
      out[name + "/"] = "";
      Collect(f, name, out);
    } else {
      std::string bytes;
      platform::ReadWholeFile(f.Path(name), bytes);
      out[name] = bytes;
    }
  }
}

// What lies below each folder gets a key, but not the folder itself. Names start with the folder
// given, so several trees share one map.
FileMap Tree(BackupFixture& f, const std::vector<std::string>& folders) {
  FileMap out;
  for (const std::string& folder : folders) Collect(f, folder, out);
  return out;
}

std::vector<std::string> RunDirNames(BackupFixture& f) {
  std::vector<std::string> names = platform::ListDirectory(f.dir.Path());
  // Sorted so that two listings can be compared with ==, whatever order the directory hands the
  // names out in.
  std::sort(names.begin(), names.end());
  return names;
}

std::string BackUp(BackupFixture& f) {
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
  BackupOutcome outcome = backup.RunHere();
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. The callers therefore stop on an empty path themselves.
  EXPECT_TRUE(outcome.ok) << outcome.failure << "\n" << f.AllMessages();
  return outcome.archive_path;
}

TEST(WorldRestoreTest, RoundTripPutsBackEveryFileAndMovesTheCurrentWorldAside) {
  BackupFixture f;
  f.Write("server.properties", "level-name=survival\n");
  f.MakeWorld("survival", true, true);
  const FileMap backed_up = Tree(f, {"survival", "survival_nether", "survival_the_end"});
  const std::string archive = BackUp(f);
  ASSERT_FALSE(archive.empty());

  // Played on after the backup: a file changed, one added, one removed.
  f.Write("survival/level.dat", "changed");
  // A restore that only wrote over the present files would leave this one behind and fail the
  // comparison below.
  f.Write("survival/region/r.5.5.mca", "new region");
  platform::RemoveFile(f.Path("survival_nether/DIM-1/region/r.0.0.mca"));
  const FileMap played = Tree(f, {"survival", "survival_nether", "survival_the_end"});

  std::vector<std::string> reports;
  const RestoreOutcome outcome = RestoreWorld(f.run_dir, archive, "survival", 1767225600,
                                              [&](const std::string& line) { reports.push_back(line); });
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  FileMap restored = Tree(f, {"survival", "survival_nether", "survival_the_end"});
  // The locks are never archived; the rest comes back byte for byte.
  FileMap expected = backed_up;
  expected.erase("survival/session.lock");
  expected.erase("survival_nether/session.lock");
  EXPECT_EQ(restored, expected);

  ASSERT_EQ(outcome.moved_aside.size(), 3u);
  const std::string stamp = std::string(kRestoreAsideMark);
  FileMap aside;
  for (const std::string& path : outcome.moved_aside) {
    const std::string name = testing::BaseName(path);
    EXPECT_NE(name.find(stamp), std::string::npos) << name;
    Collect(f, name, aside);
  }
  // Only the counts are compared: the moved folders have new names, so their keys differ from
  // those in `played`.
  EXPECT_EQ(aside.size(), played.size());
  // No staging folder stays behind.
  for (const std::string& name : RunDirNames(f)) {
    EXPECT_NE(name.rfind(std::string(kRestoreStagingPrefix), 0), 0u) << name;
  }
  EXPECT_FALSE(reports.empty());
}

TEST(WorldRestoreTest, AFailureMidExtractChangesNothing) {
  BackupFixture f;
  f.MakeWorld("world");
  const std::string archive = BackUp(f);
  ASSERT_FALSE(archive.empty());
  f.Write("world/level.dat", "played on");
  const FileMap before = Tree(f, {"world", "world_nether"});
  const std::vector<std::string> names_before = RunDirNames(f);

  platform::SetDiskFullAfterForTesting(std::string(kRestoreStagingPrefix), 60000);
  const RestoreOutcome outcome = RestoreWorld(f.run_dir, archive, "world", 1767225600);
  // Reset at once, since the limit is not tied to the fixture and could reach later tests.
  platform::SetDiskFullAfterForTesting("", 0);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.failure.find("磁盘空间不足"), std::string::npos) << outcome.failure;
  EXPECT_NE(outcome.failure.find("世界未改动"), std::string::npos) << outcome.failure;
  EXPECT_EQ(Tree(f, {"world", "world_nether"}), before);
  EXPECT_EQ(RunDirNames(f), names_before);
}

TEST(WorldRestoreTest, ALevelBelowASubfolderAndARepeatedRestore) {
  BackupFixture f;
  f.Write("server.properties", "level-name=worlds/main\n");
  f.MakeWorld("worlds/main", false);
  const std::string archive = BackUp(f);
  ASSERT_FALSE(archive.empty());
  // Two restores in the same second get moved-aside folders of their own.
  RestoreOutcome first = RestoreWorld(f.run_dir, archive, "worlds/main", 1767225600);
  // This one moves aside the world the first restore put back, which is why its aside folder holds
  // a level.dat.
  RestoreOutcome second = RestoreWorld(f.run_dir, archive, "worlds/main", 1767225600);
  ASSERT_TRUE(first.ok) << first.failure;
  ASSERT_TRUE(second.ok) << second.failure;
  ASSERT_EQ(first.moved_aside.size(), 1u);
  ASSERT_EQ(second.moved_aside.size(), 1u);
  EXPECT_NE(first.moved_aside[0], second.moved_aside[0]);
  EXPECT_TRUE(platform::IsRegularFile(f.Path("worlds/main/level.dat")));
  EXPECT_TRUE(platform::IsRegularFile(second.moved_aside[0] + "/level.dat"));
}

TEST(WorldRestoreTest, EntryNamesOutsideTheLevelFoldersAreRefused) {
  // An empty reason means the entry is accepted. "worldx/" and "world_nether2/" show that whole
  // folder names must match, not just beginnings; "world" without a slash would be a file in the
  // level folder's place; the link is refused although its name is fine.
  struct Case {
    const char* name;
    bool link;
    bool ok;
  } cases[] = {
      {"world/level.dat", false, true},
      {"world/", false, true},
      {"world_nether/DIM-1/region/r.0.0.mca", false, true},
      {"world_the_end/", false, true},
      {"world/../server.properties", false, false},
      {"../x", false, false},
      {"/etc/x", false, false},
      {"C:\\x", false, false},
      {"C:x", false, false},
      {"world\\..\\x", false, false},
      {"world//x", false, false},
      {"world/./x", false, false},
      {"world", false, false},
      {"worldx/level.dat", false, false},
      {"world_nether2/x", false, false},
      {"plugins/x.jar", false, false},
      {"world/region/r.0.0.mca", true, false},
      {"world/a\x1b[2Jb", false, false},
  };
  for (const Case& c : cases) {
    ZipEntryInfo entry;
    entry.name = c.name;
    entry.directory = entry.name.back() == '/';
    entry.link = c.link;
    EXPECT_EQ(RefusedEntryReason(entry, entry.name, "world").empty(), c.ok) << c.name;
  }
}

}  // namespace
}  // namespace vestrant
