#pragma once
// The timers of a registry run by a test clock, as a front end's event loop
// runs them: a running timer fires each time its interval has passed since it
// was started or last fired; starting it again (a changed interval) counts
// afresh. Posted closures run after each tick, as the event loop would.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "base/tick_timer.h"
#include "support/fake_clock.h"
#include "support/inline_poster.h"

namespace vestrant::testing {

class TimerDriver {
 public:
  TimerDriver(std::vector<TickTimer*> timers, ManualClock& clock, QueuePoster& poster)
      : timers_(std::move(timers)), clock_(clock), poster_(poster) {
    for (TickTimer* t : timers_) {
      if (t->Running()) due_[t] = clock_.NowMs() + t->Interval();
      t->SetIntervalListener([this, t](int ms) {
        if (ms > 0) {
          due_[t] = clock_.NowMs() + ms;
        } else {
          due_.erase(t);
        }
      });
    }
  }
  ~TimerDriver() {
    for (TickTimer* t : timers_) t->SetIntervalListener(nullptr);
  }
  TimerDriver(const TimerDriver&) = delete;
  TimerDriver& operator=(const TimerDriver&) = delete;

  // Fires, once each, the timers due now, in the order of the registry.
  void RunDue() {
    for (TickTimer* t : timers_) {
      auto it = due_.find(t);
      if (it == due_.end() || it->second > clock_.NowMs()) continue;
      it->second = clock_.NowMs() + t->Interval();
      ++ticks;
      t->Tick();
      poster_.Drain();
      if (after_tick) after_tick();
    }
  }

  // Moves the time on by `ms`, firing every timer as it falls due. May be
  // entered again from inside a tick (a box's nested loop).
  void Advance(std::int64_t ms) {
    const std::int64_t until = clock_.NowMs() + ms;
    for (;;) {
      poster_.Drain();
      std::int64_t next = until + 1;
      for (const auto& [t, at] : due_) next = std::min(next, at);
      if (next > until) break;
      if (next > clock_.NowMs()) clock_.Set(next);
      RunDue();
    }
    if (until > clock_.NowMs()) clock_.Set(until);
    poster_.Drain();
  }

  // Runs after every tick (tests wait there for real processes).
  std::function<void()> after_tick;
  long ticks = 0;

 private:
  std::vector<TickTimer*> timers_;
  ManualClock& clock_;
  QueuePoster& poster_;
  std::map<TickTimer*, std::int64_t> due_;
};

}  // namespace vestrant::testing
