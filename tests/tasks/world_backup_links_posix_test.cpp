// A world may hold links that a downloaded map brought along: the backup
// never follows one, lists each, and writes archives only their owner reads.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/file_io.h"
#include "tasks/backup_fixture.h"
#include "tasks/world_archive.h"

namespace vestrant {
namespace {

using testing::BackupFixture;
using testing::FileMap;
using testing::FilesOf;
using testing::ReadArchive;

constexpr const char* kSecret = "-----BEGIN OPENSSH PRIVATE KEY----- not for the archive";

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the umask for one scope: archives must not depend on it.
struct Umask {
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

struct Outside {
  testing::TempDir dir;  // the user's files, out of the world
  Outside() {
    testing::WriteFile(dir.File("id_rsa"), kSecret);
    ::mkdir(dir.File("ssh").c_str(), 0700);
    testing::WriteFile(dir.File("ssh/id_rsa"), kSecret);
  }
};

TEST(WorldBackupLinksTest, LinksInTheWorldAreSkippedListedAndNeverFollowed) {
  struct Case {
    const char* what;
    std::string link;    // below the run directory
    std::string target;  // what it points to
    std::string listed;  // as the report names it
  };
  Outside outside;
  const std::vector<Case> cases = {
      {"a region file linked to a key", "world/region/r.9.9.mca", outside.dir.File("id_rsa"), "world/region/r.9.9.mca"},
      {"a folder linked to the key's folder", "world/data/ssh", outside.dir.File("ssh"), "world/data/ssh/"},
      {"a link that points nowhere", "world/playerdata/gone.dat", outside.dir.File("missing"),
       "world/playerdata/gone.dat"},
      {"a relative link out of the world", "world/level.dat_old", "../secret.txt", "world/level.dat_old"},
      {"a link to a file of the world itself", "world/region/copy.mca", "r.0.0.mca", "world/region/copy.mca"},
      {"the nether folder as a link", "world_nether", outside.dir.Path(), "world_nether/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackupFixture f;
    Umask umask(0);
    const FileMap world = f.MakeWorld("world", false);
    f.Write("secret.txt", kSecret);
    ASSERT_EQ(::symlink(c.target.c_str(), f.Path(c.link).c_str()), 0);
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
    BackupOutcome outcome = backup.RunHere();
    const std::string messages = f.AllMessages();
    ASSERT_TRUE(outcome.ok) << outcome.failure << "\n" << messages;
    std::string error;
    const FileMap read = ReadArchive(outcome.archive_path, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(FilesOf(read), world) << "nothing through the link";
    for (const auto& [name, content] : read) EXPECT_FALSE(Contains(content, kSecret)) << name;
    EXPECT_TRUE(Contains(messages, "已跳过（链接，不跟随）：" + c.listed + "\n")) << messages;
    EXPECT_EQ(ModeOf(outcome.archive_path), 0600u);
    EXPECT_EQ(ModeOf(f.Path("backups")), 0700u) << "the folder the backup created";
  }
}

TEST(WorldBackupLinksTest, AWorldFolderReachedThroughALinkIsRefused) {
  Outside outside;
  for (const std::string level : {"world", "maps/world"}) {
    SCOPED_TRACE(level);
    BackupFixture f;
    testing::TempDir elsewhere;
    ::mkdir(elsewhere.File("world").c_str(), 0700);
    testing::WriteFile(elsewhere.File("world/level.dat"), kSecret);
    f.Write("server.properties", "level-name=" + level + "\n");
    const std::string link = level == "world" ? "world" : "maps";
    const std::string target = level == "world" ? elsewhere.File("world") : elsewhere.Path();
    ASSERT_EQ(::symlink(target.c_str(), f.Path(link).c_str()), 0);
    WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
    BackupOutcome outcome = backup.RunHere();
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(Contains(outcome.failure, "世界文件夹的路径上有链接，备份不跟随链接：" + f.Path(link)))
        << outcome.failure;
    EXPECT_TRUE(f.Archives().empty()) << ::testing::PrintToString(f.Archives());
  }
}

TEST(WorldBackupLinksTest, AFileTurnedIntoALinkAfterTheListingIsSkipped) {
  BackupFixture f;
  Outside outside;
  FileMap world = f.MakeWorld("world", false);
  ArchiveList list;
  ASSERT_TRUE(CollectFolder(f.Path("world"), "world", list));
  // Swapped between the listing and its turn: a link, and a FIFO that would
  // hold a blocking open for ever.
  ASSERT_EQ(::unlink(f.Path("world/region/r.0.-1.mca").c_str()), 0);
  ASSERT_EQ(::symlink(outside.dir.File("id_rsa").c_str(), f.Path("world/region/r.0.-1.mca").c_str()), 0);
  ASSERT_EQ(::unlink(f.Path("world/level.dat").c_str()), 0);
  ASSERT_EQ(::mkfifo(f.Path("world/level.dat").c_str(), 0600), 0);
  world.erase("world/region/r.0.-1.mca");
  world.erase("world/level.dat");
  ZipWriteOptions options;
  options.workers = 2;
  ZipResult result = WriteZip(f.Path("out.zip"), list.items, options);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.unreadable.size(), 2u);
  for (const SkippedFile& s : result.unreadable) {
    if (s.name == "world/level.dat") {
      EXPECT_EQ(s.why, SkippedFile::Why::kNotAFile);
    } else {
      EXPECT_EQ(s.name, "world/region/r.0.-1.mca");
      EXPECT_EQ(s.why, SkippedFile::Why::kLink);
    }
  }
  EXPECT_EQ(FilesOf(ReadArchive(f.Path("out.zip"))), world);
}

TEST(WorldBackupLinksTest, TheArchiveReplacesALinkUnderItsNameNotTheLinksTarget) {
  BackupFixture f;
  Outside outside;
  Umask umask(0);
  const std::string victim = outside.dir.File("id_rsa");
  ASSERT_EQ(::symlink(victim.c_str(), f.Path("out.zip").c_str()), 0);
  f.MakeWorld("world", false);
  ArchiveList list;
  ASSERT_TRUE(CollectFolder(f.Path("world"), "world", list));
  ZipResult result = WriteZip(f.Path("out.zip"), list.items, {});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(testing::ReadFile(victim), kSecret);
  EXPECT_EQ(ModeOf(f.Path("out.zip")), 0600u);
  EXPECT_EQ(CheckZip(f.Path("out.zip"), result.entries, 1), "");
}

TEST(WorldBackupLinksTest, ABackupFolderThatIsThereKeepsItsMode) {
  BackupFixture f;
  f.MakeWorld("world", false);
  ASSERT_EQ(::mkdir(f.Path("backups").c_str(), 0750), 0);
  ::chmod(f.Path("backups").c_str(), 0750);
  WorldBackup backup(f.run_dir, f.settings, f.poster, f.clock, f.Hooks(false));
  BackupOutcome outcome = backup.RunHere();
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  EXPECT_EQ(ModeOf(f.Path("backups")), 0750u);
  EXPECT_EQ(ModeOf(outcome.archive_path), 0600u);
}

}  // namespace
}  // namespace vestrant
