/*
 * Checks that GuardedPoster hands closures to the poster behind it, and that a closure does
 * nothing once its guard is revoked or destroyed, even if it was queued before. With no poster
 * behind it, Post runs the closure directly.
 */
#include "base/guarded_poster.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/inline_poster.h"

namespace vestrant {
namespace {

using testing::QueuePoster;

TEST(GuardedPosterTest, RunsWhatIsPostedWhileTheOwnerLivesInOrder) {
  QueuePoster queue;
  GuardedPoster guard(queue);
  std::string ran;
  guard.Post([&] { ran += "a"; });
  // The join comes before the drain, so b is queued after a and the order is fixed.
  std::thread worker([&] { guard.Post([&] { ran += "b"; }); });
  worker.join();
  EXPECT_EQ(ran, "");
  EXPECT_EQ(queue.Drain(), 2);
  EXPECT_EQ(ran, "ab");
  EXPECT_TRUE(guard.Alive());
}

TEST(GuardedPosterTest, DropsWhatIsQueuedOrPostedOnceRevokedOrGone) {
  QueuePoster queue;
  int ran = 0;
  {
    GuardedPoster guard(queue);
    guard.Post([&] { ++ran; });
    guard.Revoke();
    EXPECT_FALSE(guard.Alive());
    guard.Post([&] { ++ran; });
  }
  {
    auto guard = std::make_unique<GuardedPoster>(queue);
    guard->Post([&] { ++ran; });
    guard.reset();  // the owner goes with the closure still queued
  }
  // Two closures come from the revoked guard, one posted before Revoke and one after, and the
  // third from the destroyed guard.
  EXPECT_EQ(queue.Drain(), 3);  // the queue still runs them: they do nothing
  EXPECT_EQ(ran, 0);
}

TEST(GuardedPosterTest, WithoutAPosterRunsAtOnceUntilRevoked) {
  GuardedPoster guard(nullptr);
  int ran = 0;
  guard.Post([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  guard.Revoke();
  guard.Post([&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace vestrant
