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
  // The "备份世界" action, and the stop of the stop and restart actions
  // ("stop" to the console when unset).
  void SetBackup(std::function<void()> backup) { backup_ = std::move(backup); }
  void SetStopServer(std::function<void()> stop) { stop_server_ = std::move(stop); }

 private:
  void Run(const std::string& name);
  void StopServer();

  TaskStore& store_;
  TaskList& list_;
  PageControl& pages_;
  std::function<void()> launch_;
  std::function<bool(std::string_view)> send_;
  TickTimer& restart_once_;
  std::function<void()> backup_;
  std::function<void()> stop_server_;
  TickTimer timer_;
  bool ticking_ = false;
};

}  // namespace vestrant
