#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "base/poster.h"

namespace vestrant::testing {

// Keeps posted closures until the test runs them on its own thread.
class QueuePoster : public Poster {
 public:
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Runs everything posted so far, and what that posts in turn.
  int Drain() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace vestrant::testing
