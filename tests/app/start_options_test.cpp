#include "app/start_options.h"

#include <gtest/gtest.h>

#include "platform/fs.h"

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
