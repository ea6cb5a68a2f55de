// The checked reads on Windows: a reparse point under the name is refused
// for a run-directory file, a pipe is refused at once, and the run
// directory's lock keeps a second holder out.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "platform/run_lock.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(RunDirReadWindowsTest, AReparsePointOrAPipeIsNotRead) {
  TempDir dir;
  const std::string target = dir.File("target.txt");
  WriteFile(target, "not for the server");
  std::string out = "kept";
  platform::ReadFailure why = platform::ReadFailure::kNone;

  // A named pipe that no one writes to: refused at once, not waited on.
  const std::string pipe = "\\\\.\\pipe\\vestrant-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server =
      ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // (Refused as no disk file, or not opened at all where the system will not.)
  EXPECT_FALSE(platform::ReadRunDirFile(pipe, out, 1024, &why));
  EXPECT_NE(why, platform::ReadFailure::kNone);
  EXPECT_EQ(out, "kept");
  ::CloseHandle(server);

  EXPECT_FALSE(platform::ReadRunDirFile(dir.File("missing"), out, 1024, &why));
  EXPECT_EQ(why, platform::ReadFailure::kNotFound);
  WriteFile(dir.File("big"), std::string(2000, 'x'));
  EXPECT_FALSE(platform::ReadRunDirFile(dir.File("big"), out, 1024, &why));
  EXPECT_EQ(why, platform::ReadFailure::kTooLarge);

  const std::string link = dir.File("link.txt");
  if (!::CreateSymbolicLinkA(link.c_str(), target.c_str(), 0x2 /* unprivileged */) &&
      !::CreateSymbolicLinkA(link.c_str(), target.c_str(), 0)) {
    GTEST_SKIP() << "no symbolic links here";
  }
  std::string followed;
  if (!platform::ReadWholeFile(link, followed)) GTEST_SKIP() << "symbolic links cannot be followed here";
  EXPECT_EQ(followed, "not for the server");
  EXPECT_FALSE(platform::ReadRunDirFile(link, out, 1024, &why));
  EXPECT_EQ(why, platform::ReadFailure::kLink);
  EXPECT_EQ(out, "kept");
}

TEST(RunDirReadWindowsTest, TheLockKeepsASecondHolderOut) {
  TempDir dir;
  platform::RunDirLock::Result result = platform::RunDirLock::Result::kFailed;
  auto first = platform::RunDirLock::TryTake(dir.File("vestrant.lock"), result);
  ASSERT_TRUE(first);
  EXPECT_EQ(result, platform::RunDirLock::Result::kTaken);
  EXPECT_FALSE(platform::RunDirLock::TryTake(dir.File("vestrant.lock"), result));
  EXPECT_EQ(result, platform::RunDirLock::Result::kHeld);
  first.reset();
  EXPECT_TRUE(platform::RunDirLock::TryTake(dir.File("vestrant.lock"), result));
}

}  // namespace
}  // namespace vestrant
