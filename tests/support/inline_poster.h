#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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
  // Runs what is posted, as the GUI thread would, until `done` holds or
  // `timeout_ms` has passed; whether it holds.
  bool DrainUntil(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      Drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Drain();
    return done();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace vestrant::testing
