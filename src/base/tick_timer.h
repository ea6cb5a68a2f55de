#pragma once
// A timer of the main window as the core sees it: a period fixed where the
// timer is declared, running or stopped, and a tick handler. The front end
// runs a real timer for each timer of the registry and calls Tick; tests
// call Tick directly.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vestrant {

class TickTimer;

// Every timer the front end runs, in the order they were declared. It must
// outlive the timers that join it.
class TimerRegistry {
 public:
  TimerRegistry() = default;
  TimerRegistry(const TimerRegistry&) = delete;
  TimerRegistry& operator=(const TimerRegistry&) = delete;

  const std::vector<TickTimer*>& All() const { return timers_; }

 private:
  friend class TickTimer;
  std::vector<TickTimer*> timers_;
};

class TickTimer {
 public:
  // A timer of the window: it joins `registry`, so the front end runs it.
  TickTimer(TimerRegistry& registry, std::string name, int period_ms) : TickTimer(std::move(name), period_ms) {
    registry_ = &registry;
    registry.timers_.push_back(this);
  }
  // A timer nobody runs but its caller (tests).
  TickTimer(std::string name, int period_ms) : name_(std::move(name)), period_(period_ms) {}
  ~TickTimer() {
    if (registry_) std::erase(registry_->timers_, this);
  }
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  const std::string& Name() const { return name_; }
  int Period() const { return period_; }
  int Interval() const { return interval_; }
  bool Running() const { return interval_ > 0; }

  // Starts the timer with its period. One that already runs with it keeps
  // its phase: started again at every tick of another timer, it still fires.
  void Start() {
    if (interval_ != period_) SetInterval(period_);
  }
  void Stop() { SetInterval(0); }

  // While `held` answers true a tick does not run the handler; it is
  // remembered, and RunHeldTick runs it once. Ticks are never queued up.
  void HoldWhile(std::function<bool()> held) { held_ = std::move(held); }
  void RunHeldTick() {
    if (!tick_held_) return;
    tick_held_ = false;
    if (Running()) Tick();
  }

  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  // The front end's hook that follows interval changes (0 = stopped).
  void SetIntervalListener(std::function<void(int)> listener) { on_interval_ = std::move(listener); }

  void Tick() {
    if (held_ && held_()) {
      tick_held_ = true;
      return;
    }
    // A box the handler opened runs the timers in its nested loop: this
    // timer's tick does not enter the handler again (the next one comes).
    if (!handler_ || in_handler_) return;
    in_handler_ = true;
    handler_();
    in_handler_ = false;
  }

 private:
  void SetInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    if (on_interval_) on_interval_(interval_);
  }

  std::string name_;
  int period_;
  TimerRegistry* registry_ = nullptr;
  int interval_ = 0;
  std::function<void()> handler_;
  std::function<void(int)> on_interval_;
  std::function<bool()> held_;
  bool tick_held_ = false;
  bool in_handler_ = false;
};

// Timers that stop together: each joins where it is declared, and
// the group is the one list of them.
class TimerGroup {
 public:
  TimerGroup() = default;
  TimerGroup(const TimerGroup&) = delete;
  TimerGroup& operator=(const TimerGroup&) = delete;

  void Add(TickTimer& timer) { members_.push_back(&timer); }
  void StopAll() {
    for (TickTimer* t : members_) t->Stop();
  }
  const std::vector<TickTimer*>& Members() const { return members_; }

 private:
  std::vector<TickTimer*> members_;
};

}  // namespace vestrant
