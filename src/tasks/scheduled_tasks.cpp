/*
 * Builds the task subsystem around one store that the list, the editor and the scheduler share,
 * and turns the list menu's choice into a call on the list or the editor.
 */
#include "tasks/scheduled_tasks.h"

#include <string>
#include <utility>
#include <vector>

namespace vestrant {

// Members are built in declaration order, so the store and the list must stay declared before the
// parts built from them.
ScheduledTasks::ScheduledTasks(const RunDir& run_dir, Ui& ui, PageControl& pages, TimerRegistry& timers,
                               std::function<void()> launch, std::function<bool(std::string_view)> send,
                               TickTimer& restart_once)
    : ui_(ui),
      store_(run_dir),
      list_(store_, ui),
      editor_(store_, list_, ui, pages),
      scheduler_(store_, list_, pages, timers, std::move(launch), std::move(send), restart_once) {}

void ScheduledTasks::OnListRightClick() {
  switch (ui_.PopupMenu(tasks::kListMenu)) {
    case 0:
      list_.DeleteSelectedTask();
      break;
    case 1:
      editor_.OpenBlank();
      break;
    case 2:
      list_.DeleteAllTasks();
      break;
    default:
      break;
  }
}

}  // namespace vestrant
