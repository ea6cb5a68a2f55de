/*
 * Checks that LowerThisThreadPriority acts on the calling thread alone. A worker reads its
 * priority before and after lowering itself, and the main thread compares its own priority with a
 * reading taken before the worker started.
 */
#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vestrant::platform {
namespace {

int OwnPriority() {
#ifdef _WIN32
  return ::GetThreadPriority(::GetCurrentThread());
#else
  // Higher nice is lower priority: negate so that "lower" compares as less.
  return -::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
#endif
}

TEST(ThreadPriorityTest, LowersOnlyTheCallingThread) {
  const int before = OwnPriority();
  int worker_before = 0;
  int worker_after = 0;
  bool lowered = false;
  std::thread worker([&] {
    worker_before = OwnPriority();
    lowered = LowerThisThreadPriority();
    worker_after = OwnPriority();
  });
  // The join must come before the checks, since the worker writes these locals by reference.
  worker.join();
  ASSERT_TRUE(lowered);
  EXPECT_LT(worker_after, worker_before);
#ifdef _WIN32
  EXPECT_EQ(worker_after, THREAD_PRIORITY_BELOW_NORMAL);
#endif
  EXPECT_EQ(OwnPriority(), before) << "the caller's thread keeps its priority";
}

}  // namespace
}  // namespace vestrant::platform
