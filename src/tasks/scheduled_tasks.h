#pragma once
// The scheduled-task subsystem as the application owns it: the store and
// list, the editor and the scheduler, and the list view's mouse handlers.
#include <functional>
#include <string_view>

#include "base/tick_timer.h"
#include "base/page_control.h"
#include "base/ui.h"
#include "platform/run_dir.h"
#include "tasks/task_editor.h"
#include "tasks/task_list.h"
#include "tasks/task_scheduler.h"
#include "tasks/task_store.h"

namespace vestrant {

namespace tasks {
inline constexpr std::string_view kMenuDelete = "删除任务";
inline constexpr std::string_view kMenuNew = "新增任务";
inline constexpr std::string_view kMenuDeleteAll = "全部删除";
}  // namespace tasks

class ScheduledTasks {
 public:
  ScheduledTasks(const RunDir& run_dir, Ui& ui, PageControl& pages, TimerRegistry& timers, std::function<void()> launch,
                 std::function<bool(std::string_view)> send, TickTimer& restart_once);

  TaskStore& Store() { return store_; }
  TaskList& List() { return list_; }
  TaskEditor& Editor() { return editor_; }
  TaskScheduler& Scheduler() { return scheduler_; }
  // The clock of the tasks at a time of day and of the next runs listed.
  void SetClock(Clock& clock) {
    list_.SetClock(clock);
    scheduler_.SetClock(clock);
  }

  // Right click on the list view: the menu "计划任务菜单".
  void OnListRightClick();
  // Left press on the list view.
  void OnListLeftPress() { store_.ReloadTaskNames(); }

 private:
  Ui& ui_;
  TaskStore store_;
  TaskList list_;
  TaskEditor editor_;
  TaskScheduler scheduler_;
};

}  // namespace vestrant
