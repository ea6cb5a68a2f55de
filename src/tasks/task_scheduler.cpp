#include "tasks/task_scheduler.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "platform/codepage.h"
#include "tasks/task_numbers.h"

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

void TaskScheduler::Run(const Step& step) {
  if (step.warning) {
    send_(step.command);
    return;
  }
  switch (step.function) {
    case kSendCommand:
      send_(step.command);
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

void TaskScheduler::Start() {
  last_tick_ = clock_->WallSeconds();
  timer_.Start();
}

void TaskScheduler::ClockSteps(const ini::Document& file, const std::string& name, long long kind, std::int64_t from,
                               std::int64_t to, LocalCalendar& calendar, std::vector<Step>& steps) const {
  const std::optional<ClockSchedule> schedule = ReadClockSchedule(file, name, kind, platform::NarrowIsUtf8());
  if (!schedule) return;  // a time that cannot be read never comes
  const long long function = ToInt(file.Get(name, kFunctionKey));
  if (function == kStopServer || function == kRestartServer) {
    // Greatest first: the order they fall in.
    for (int minutes : schedule->warnings) {
      const std::int64_t ahead = std::int64_t{minutes} * 60;
      if (!calendar.RunIn(*schedule, from + ahead, to + ahead)) continue;
      steps.push_back(
          {function,
           "say 服务器将在 " + std::to_string(minutes) + " 分钟后" + (function == kRestartServer ? "重启" : "关闭"),
           true});
    }
  }
  if (calendar.RunIn(*schedule, from, to)) {
    steps.push_back({function, function == kSendCommand ? file.Get(name, kCommandKey) : std::string(), false});
  }
}

void TaskScheduler::Tick() {
  // A launch's message box runs a nested event loop; a tick arriving inside
  // it would run the same due task again.
  if (ticking_) return;
  if (!store_.Exists()) return;
  std::string text;
  std::optional<ini::Document> file = store_.Load(&text);
  if (!file) return;
  ticking_ = true;
  const bool utf8 = platform::NarrowIsUtf8();
  const std::int64_t now = clock_->WallSeconds();
  const std::int64_t from =
      std::max(last_tick_.value_or(now - kIntervalSeconds), now - std::int64_t{kLateLimitSeconds});
  last_tick_ = now;
  LocalCalendar calendar;

  store_.SetTaskNames(ParseTaskNames(file->Get(kListSection, kListKey)));
  const std::vector<std::string> names = store_.TaskNames();
  std::vector<Step> steps;
  std::vector<std::string> remaining = names;  // the list after one-time tasks have run
  bool removed = false;
  bool changed = false;
  for (const std::string& name : names) {
    if (name.empty()) continue;  // a damaged entry names no task
    const long long kind = ToInt(file->Get(name, kKindKey));
    if (IsClockKind(kind)) {
      ClockSteps(*file, name, kind, from, now, calendar, steps);
      continue;
    }
    // Read as the editor reads them: "３０" typed into an older manager is 30.
    const long long left = ReadStoredMinutes(file->Get(name, kTimeKey), utf8);
    if (left > 1) {
      file->Set(name, kTimeKey, std::to_string(left - 1));
      changed = true;
      continue;
    }
    steps.push_back({ToInt(file->Get(name, kFunctionKey)), file->Get(name, kCommandKey), false});
    switch (kind) {
      case kOneTime:
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
          if (*it == name) {
            remaining.erase(it);
            break;
          }
        }
        removed = true;
        break;
      case kPeriodic:
        file->Set(name, kTimeKey, std::to_string(ReadStoredMinutes(file->Get(name, kIntervalKey), utf8)));
        changed = true;
        break;
      default:
        break;  // due again at the next tick
    }
  }

  // The file first: a task that opens a box (a nested event loop) finds its
  // countdown already moved on, and a save in the editor meanwhile is kept.
  ListWrite removal;
  if (removed) removal = store_.WriteTaskNames(*file, text, remaining);
  const bool deleted = removal.outcome == ListWrite::kDeleted;
  bool write_failed = false;
  if (!deleted && (changed || (removed && !removal.failed)) && !store_.Save(*file)) {
    write_failed = true;
    removal.failed = true;
  }

  for (const Step& step : steps) Run(step);

  // One box a tick.
  if (removed) {
    list_.Report(removal);
  } else if (write_failed) {
    list_.ReportWriteFailure();
  }
  if (pages_.Current() == kTaskPage) {
    // Tasks that ran may have changed the file through a nested event loop.
    if (steps.empty() && !write_failed) {
      list_.RefreshTaskList(*file);
    } else {
      list_.RefreshTaskList();
    }
  }
  ticking_ = false;
}

}  // namespace vestrant
