// The check of a recorded process against the server that was launched, and
// the end of it with what it started, on a real child.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/bytes.h"
#include "platform/child_process.h"
#include "platform/process_kill.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

const std::string kChild = VESTRANT_TEST_CHILD;

// The child's first line of output, however the reads split it.
std::string FirstLine(platform::ChildProcess& child) {
  std::string line;
  for (int i = 0; i < 200 && line.find('\n') == std::string::npos; ++i) {
    if (child.WaitReadable(50)) line += child.Read(64);
  }
  return line.substr(0, line.find('\n'));
}

TEST(ServerCheckTest, OnlyTheLaunchedServerPassesAndOnlyItsTreeEnds) {
  testing::TempDir run, elsewhere;
  std::unique_ptr<platform::ChildProcess> server =
      platform::ChildProcess::Start("\"" + kChild + "\" spawn 60000", run.Path(), 0);
  ASSERT_TRUE(server);
  const std::int64_t below = ToInt(FirstLine(*server));
  ASSERT_GT(below, 0);
  const std::int64_t pid = server->Pid();
  const std::uint64_t started = platform::ProcessStartTime(pid);
  const std::string image = platform::ProcessImage(pid);
  ASSERT_NE(started, 0u);
  ASSERT_FALSE(image.empty());

  using C = platform::ServerCheck;
  EXPECT_EQ(platform::CheckServerProcess(pid, started, run.Path(), image), C::kServer);
  EXPECT_EQ(platform::CheckServerProcess(pid, started, run.Path(), kChild), C::kServer);
  EXPECT_EQ(platform::CheckServerProcess(pid, started + 1, run.Path(), image), C::kGone);
  EXPECT_EQ(platform::CheckServerProcess(pid, 0, run.Path(), image), C::kGone);
  EXPECT_EQ(platform::CheckServerProcess(pid, started, elsewhere.Path(), image), C::kOtherDirectory);
  EXPECT_EQ(platform::CheckServerProcess(pid, started, run.File("missing"), image), C::kOtherDirectory);
  EXPECT_EQ(platform::CheckServerProcess(pid, started, run.Path(), ""), C::kOtherProgram);
  EXPECT_EQ(platform::CheckServerProcess(pid, started, run.Path(), run.Path()), C::kOtherProgram);
  EXPECT_EQ(platform::CheckServerProcess(1, platform::ProcessStartTime(1), run.Path(), image), C::kInvalidPid);
  EXPECT_EQ(platform::CheckServerProcess(0, started, run.Path(), image), C::kInvalidPid);
  EXPECT_EQ(platform::CheckServerProcess(-1, started, run.Path(), image), C::kInvalidPid);

  // A start time that is not its own ends nothing.
  EXPECT_FALSE(platform::KillProcessAndDescendants(pid, started + 1));
  EXPECT_FALSE(server->WaitExit(100));
  const std::uint64_t below_started = platform::ProcessStartTime(below);
  ASSERT_NE(below_started, 0u) << "what it started must not end either";
  EXPECT_TRUE(platform::KillProcessAndDescendants(pid, started));
  EXPECT_TRUE(server->WaitExit(10000));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (platform::ProcessStartTime(below) == below_started && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(platform::ProcessStartTime(below), below_started) << "what the server started ends with it";
}

}  // namespace
}  // namespace vestrant
