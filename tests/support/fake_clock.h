#pragma once
#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <vector>

#include "base/clock.h"

namespace vestrant::testing {

// Sleeping advances the time at once and is remembered.
class FakeClock : public Clock {
 public:
  std::int64_t NowMs() override { return now_.load(); }
  void SleepMs(int ms) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sleeps_.push_back(ms);
    }
    now_ += ms;
  }
  void Advance(int ms) { now_ += ms; }
  // The calendar clock moves with the monotonic one from the moment it is set.
  std::int64_t WallSeconds() override { return wall_at_zero_.load() + now_.load() / 1000; }
  void SetWallSeconds(std::int64_t unix_seconds) { wall_at_zero_ = unix_seconds - now_.load() / 1000; }
  std::vector<int> Sleeps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
  }

 private:
  std::atomic<std::int64_t> now_{0};
  std::atomic<std::int64_t> wall_at_zero_{0};
  std::mutex mutex_;
  std::vector<int> sleeps_;
};

// Time moves only when the test sets it; a sleep really sleeps (worker
// threads pacing themselves) but does not move it.
class ManualClock : public Clock {
 public:
  std::int64_t NowMs() override { return now_.load(); }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Set(std::int64_t ms) { now_ = ms; }

 private:
  std::atomic<std::int64_t> now_{0};
};

}  // namespace vestrant::testing
