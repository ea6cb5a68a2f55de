#pragma once
// The one-minute timer that counts the tasks down and runs the due ones.
// All state lives in the task file, so countdowns survive a restart.
#include <functional>
#include <string_view>

#include "base/tick_timer.h"
#include "base/page_control.h"
#include "base/ui.h"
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

  TickTimer& Timer() { return timer_; }
  // From window creation on, for the life of the manager.
  void Start() { timer_.Start(); }
  void Tick();

 private:
  void Run(const std::string& name);

  TaskStore& store_;
  TaskList& list_;
  PageControl& pages_;
  std::function<void()> launch_;
  std::function<bool(std::string_view)> send_;
  TickTimer& restart_once_;
  TickTimer timer_;
  bool ticking_ = false;
};

}  // namespace vestrant
