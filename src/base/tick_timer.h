#pragma once
// A timer of the main window as the core sees it: an interval (0 = stopped)
// and a tick handler. The front end runs a real timer with that interval and
// calls Tick; tests call Tick directly.
#include <functional>
#include <string>
#include <utility>

namespace vestrant {

class TickTimer {
 public:
  explicit TickTimer(std::string name) : name_(std::move(name)) {}
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  const std::string& Name() const { return name_; }
  int Interval() const { return interval_; }
  bool Running() const { return interval_ > 0; }

  // 0 stops the timer; another value (re)starts it with that period.
  void SetInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    if (on_interval_) on_interval_(interval_);
  }

  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  // The front end's hook that follows interval changes.
  void SetIntervalListener(std::function<void(int)> listener) { on_interval_ = std::move(listener); }

  void Tick() {
    if (handler_) handler_();
  }

 private:
  std::string name_;
  int interval_ = 0;
  std::function<void()> handler_;
  std::function<void(int)> on_interval_;
};

}  // namespace vestrant
