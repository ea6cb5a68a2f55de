/*
 * Runs calls through BoundedCalls, which limits both how long a caller waits and how many calls
 * may be in progress, and checks that a timeout and a full cap both come back as an empty
 * optional.
 */
#include "base/bounded_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace vestrant {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(BoundedCallsTest, ACallThatEndsInTimeGivesItsResult) {
  BoundedCalls calls(2);
  EXPECT_EQ(calls.Run<int>(milliseconds(5000), [] { return 42; }), 42);
}

TEST(BoundedCallsTest, AHangingCallIsLeftBehindAtTheLimitAndCountsAgainstTheCap) {
  BoundedCalls calls(1);
  std::promise<void> release;
  // The closure holds its own copy of the shared future, since it goes on waiting after Run has
  // returned.
  std::shared_future<void> gate = release.get_future().share();
  const auto start = Clock::now();
  EXPECT_EQ(calls.Run<int>(milliseconds(100),
                           [gate] {
                             gate.wait();
                             return 1;
                           }),
            std::nullopt);
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  EXPECT_EQ(calls.Running(), 1);
  // The cap is reached while it hangs: the next call fails at once.
  EXPECT_EQ(calls.Run<int>(milliseconds(5000), [] { return 2; }), std::nullopt);

  release.set_value();
  // The abandoned call ends some time after the gate opens, so its slot is polled for, up to 500
  // waits of 10 ms.
  for (int i = 0; i < 500 && calls.Running() > 0; ++i) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(calls.Running(), 0);
  EXPECT_EQ(calls.Run<int>(milliseconds(5000), [] { return 3; }), 3);
}

}  // namespace
}  // namespace vestrant
