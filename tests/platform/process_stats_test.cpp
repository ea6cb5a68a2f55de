#include "platform/process_stats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/child_process.h"

namespace vestrant {
namespace {

const std::string kChild = VESTRANT_TEST_CHILD;

// Starts the test child and waits for its "ready".
std::unique_ptr<platform::ChildProcess> StartReady(const std::string& args) {
  auto child = platform::ChildProcess::Start("\"" + kChild + "\" " + args, ".", 0);
  if (!child) return child;
  std::string out;
  while (out.find("ready") == std::string::npos) {
    std::string part = child->Read(64);
    if (part.empty()) return nullptr;
    out += part;
  }
  return child;
}

bool WaitGone(platform::ChildProcess& child) {
  for (int i = 0; i < 1000 && child.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !child.IsRunning();
}

TEST(ProcessStatsTest, OwnProcessTimeGrowsWithWorkAndItsStartStays) {
  platform::ProcessStats before, after;
  ASSERT_TRUE(platform::QueryProcessStats(platform::CurrentProcessId(), before));
  EXPECT_GT(before.resident_bytes, 0);
  // Busy long enough for a clock-tick based count (10 ms) to move.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  volatile unsigned long spin = 0;
  while (std::chrono::steady_clock::now() < end) spin = spin + 1;
  ASSERT_TRUE(platform::QueryProcessStats(platform::CurrentProcessId(), after));
  EXPECT_GT(after.cpu_time_us, before.cpu_time_us);
  EXPECT_EQ(after.start_mark, before.start_mark);
  EXPECT_GE(platform::ProcessorCount(), 1);
}

TEST(ProcessStatsTest, ChildFiguresWhileItRunsAndNoneOnceItHasEnded) {
  auto child = StartReady("busy 64 400");
  ASSERT_TRUE(child);
  platform::ProcessStats stats;
  ASSERT_TRUE(platform::QueryProcessStats(child->Pid(), stats));
  EXPECT_GE(stats.resident_bytes, 60LL << 20) << "64 MB were touched";
  EXPECT_NE(stats.start_mark, 0);
  ASSERT_TRUE(WaitGone(*child));
  EXPECT_FALSE(platform::QueryProcessStats(child->Pid(), stats));
  EXPECT_FALSE(platform::QueryProcessStats(0, stats));
  EXPECT_FALSE(platform::QueryProcessStats(-5, stats));
}

}  // namespace
}  // namespace vestrant
