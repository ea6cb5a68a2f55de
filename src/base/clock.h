#pragma once
// Time as the product's rules see it. Waits inside the rules go through a
// Clock so tests can advance time instead of sleeping.
#include <cstdint>

namespace vestrant {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale.
  virtual std::int64_t NowMs() = 0;
  // Blocks the calling thread for that long.
  virtual void SleepMs(int ms) = 0;
  // Seconds since 1970 UTC on the calendar clock, for rules at a time of
  // day; unlike NowMs it follows the system's clock when that is set.
  virtual std::int64_t WallSeconds();
};

// The real clock.
Clock& SystemClock();

}  // namespace vestrant
