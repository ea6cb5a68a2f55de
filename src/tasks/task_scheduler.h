#pragma once
// The one-minute timer that counts the tasks down and runs the due ones.
// All state lives in the task file, so countdowns survive a restart. A tick
// reads the file once and writes it at most once, before any task runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/tick_timer.h"
#include "base/page_control.h"
#include "base/ui.h"
#include "tasks/task_clock.h"
#include "tasks/task_list.h"
#include "tasks/task_store.h"

namespace vestrant {

class TaskScheduler {
 public:
  static constexpr int kIntervalMs = 60000;

  // `launch` is the server's launch routine; `send` sends one console
  // command line; `restart_once` relaunches the server once it has exited.
  // Its minute timer joins `timers`.
  TaskScheduler(TaskStore& store, TaskList& list, PageControl& pages, TimerRegistry& timers,
                std::function<void()> launch, std::function<bool(std::string_view)> send, TickTimer& restart_once);

  static constexpr int kIntervalSeconds = kIntervalMs / 1000;
  // A run at a time of day later than this behind the tick (the computer
  // slept) is passed over, as one missed while the manager was not running.
  static constexpr int kLateLimitSeconds = 10 * 60;

  TickTimer& Timer() { return timer_; }
  // The clock of the tasks at a time of day (the system's unless set).
  void SetClock(Clock& clock) { clock_ = &clock; }
  // From window creation on, for the life of the manager. Runs at a time of
  // day before this moment are not made up.
  void Start();
  void Tick();
  // The "备份世界" action, and the stop of the stop and restart actions
  // ("stop" to the console when unset).
  void SetBackup(std::function<void()> backup) { backup_ = std::move(backup); }
  void SetStopServer(std::function<void()> stop) { stop_server_ = std::move(stop); }

 private:
  // One thing a tick does, once the file is written.
  struct Step {
    long long function = 0;
    std::string command;  // kSendCommand: the command; a warning: its "say" line
    bool warning = false;
  };
  void Run(const Step& step);
  void StopServer();
  // What a task at a time of day does in the window (from, to].
  void ClockSteps(const ini::Document& file, const std::string& name, long long kind, std::int64_t from,
                  std::int64_t to, tasks::LocalCalendar& calendar, std::vector<Step>& steps) const;

  TaskStore& store_;
  TaskList& list_;
  PageControl& pages_;
  std::function<void()> launch_;
  std::function<bool(std::string_view)> send_;
  TickTimer& restart_once_;
  std::function<void()> backup_;
  std::function<void()> stop_server_;
  TickTimer timer_;
  Clock* clock_ = &SystemClock();
  // The calendar time of the last tick (or the start): runs at a time of day
  // fall due in the minute after it.
  std::optional<std::int64_t> last_tick_;
  bool ticking_ = false;
};

}  // namespace vestrant
