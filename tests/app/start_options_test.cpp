#include "app/start_options.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

TEST(StartOptionsTest, RunDirIsNamedOrTheExecutablesFolder) {
  const char* named[] = {"vestrant", "--run-dir", "/srv/mc"};
  EXPECT_EQ(ParseStartOptions(3, named).run_dir, "/srv/mc");
  EXPECT_FALSE(ParseStartOptions(3, named).show_usage);

  const char* bare[] = {"vestrant"};
  EXPECT_EQ(ParseStartOptions(1, bare).run_dir, platform::ExecutableDirectory());

  const char* dangling[] = {"vestrant", "--run-dir"};
  EXPECT_EQ(ParseStartOptions(2, dangling).run_dir, platform::ExecutableDirectory());

  const char* help[] = {"vestrant", "--help"};
  EXPECT_TRUE(ParseStartOptions(2, help).show_usage);
}

}  // namespace
}  // namespace vestrant

namespace vestrant {
namespace {

TEST(RunDirLockTest, OneManagerPerRunDirectoryUntilTheFirstGoes) {
  testing::TempDir dir;
  std::string refusal;
  auto first = LockRunDir(dir.Path(), refusal);
  ASSERT_TRUE(first) << refusal;
  EXPECT_TRUE(refusal.empty());
  // A second manager (another lock of the same file) is told and gets none.
  auto second = LockRunDir(dir.Path(), refusal);
  EXPECT_FALSE(second);
  EXPECT_EQ(refusal, std::string(kRunDirInUse) + dir.Path());
  first.reset();
  refusal.clear();
  EXPECT_TRUE(LockRunDir(dir.Path(), refusal)) << refusal;
  // A folder that cannot hold the lock file says so too.
  EXPECT_FALSE(LockRunDir(dir.File("missing"), refusal));
  EXPECT_EQ(refusal.rfind(kRunLockFailed, 0), 0u);
}

}  // namespace
}  // namespace vestrant
