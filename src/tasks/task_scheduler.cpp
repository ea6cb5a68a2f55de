#include "tasks/task_scheduler.h"

#include <string>
#include <utility>

#include "base/bytes.h"

namespace vestrant {

using namespace tasks;

TaskScheduler::TaskScheduler(TaskStore& store, TaskList& list, PageControl& pages, TimerRegistry& timers,
                             std::function<void()> launch, std::function<bool(std::string_view)> send,
                             TickTimer& restart_once)
    : store_(store),
      list_(list),
      pages_(pages),
      launch_(std::move(launch)),
      send_(std::move(send)),
      restart_once_(restart_once),
      timer_(timers, "计划任务时钟", kIntervalMs) {
  timer_.SetHandler([this] { Tick(); });
}

void TaskScheduler::Run(const std::string& name) {
  switch (ToInt(store_.Read(name, kFunctionKey))) {
    case kSendCommand:
      send_(store_.Read(name, kCommandKey));
      break;
    case kStartServer:
      launch_();
      break;
    case kStopServer:
      StopServer();
      break;
    case kRestartServer:
      StopServer();
      restart_once_.Start();
      break;
    case kBackupWorld:
      if (backup_) backup_();
      break;
    default:
      break;
  }
}

void TaskScheduler::StopServer() {
  if (stop_server_) {
    stop_server_();
  } else {
    send_("stop");
  }
}

void TaskScheduler::Tick() {
  // A launch's message box runs a nested event loop; a tick arriving inside
  // it would run the same due task again.
  if (ticking_) return;
  if (!store_.Exists()) return;
  ticking_ = true;
  store_.SetTaskNames(store_.ReadTaskNames());
  // One-time removals change the file, not this copy.
  const std::vector<std::string> names = store_.TaskNames();
  bool write_failed = false;
  for (const std::string& name : names) {
    if (name.empty()) continue;  // a damaged entry names no task
    const long long left = ToInt(store_.Read(name, kTimeKey));
    if (left > 1) {
      write_failed |= !store_.Write(name, kTimeKey, std::to_string(left - 1));
      continue;
    }
    Run(name);
    switch (ToInt(store_.Read(name, kKindKey))) {
      case kOneTime:
        list_.RemoveTaskByName(name);
        break;
      case kPeriodic:
        write_failed |= !store_.Write(name, kTimeKey, store_.Read(name, kIntervalKey));
        break;
      default:
        break;  // due again at the next tick
    }
  }
  if (write_failed) list_.ReportWriteFailure();
  if (pages_.Current() == kTaskPage) list_.RefreshTaskList();
  ticking_ = false;
}

}  // namespace vestrant
