/*
 * Joins the task store to the list view: an operation changes the task file through the store, and
 * rows are rebuilt from the store with the current time. The result of a rewrite goes to Report,
 * which stays silent unless the write failed or the list was repaired.
 */
#include "tasks/task_list.h"

#include <vector>

namespace vestrant {

namespace {
constexpr std::string_view kEmptyOnDelete = "数据异常。任务队列可能已经为空。";
constexpr std::string_view kEmptyOnRemove = "数据异常。强烈建议全部删除。";
}  // namespace

TaskList::TaskList(TaskStore& store, Ui& ui) : store_(store), ui_(ui) {}

void TaskList::RefreshTaskList() { ui_.SetItems(tasks::kListView, store_.TaskRows(clock_->WallSeconds())); }

void TaskList::RefreshTaskList(const ini::Document& file) {
  ui_.SetItems(tasks::kListView, store_.TaskRows(file, clock_->WallSeconds()));
}

void TaskList::DeleteSelectedTask() {
  std::vector<std::string> names = store_.ReadTaskNames();
  if (names.empty()) ui_.ShowNotice(std::string(kEmptyOnDelete));
  const int row = ui_.CurrentIndex(tasks::kListView);
  // The row serves as an index into the names just read, so rows and names must keep the same
  // order. With no valid selection nothing is erased, but the list is still written.
  if (row >= 0 && static_cast<std::size_t>(row) < names.size()) names.erase(names.begin() + row);
  const tasks::ListWrite write = store_.WriteTaskNames(names);
  Report(write);
  if (write.Written()) RefreshTaskList();
}

// Does not refill the view; a caller that wants the row gone refreshes afterwards.
void TaskList::RemoveTaskByName(std::string_view name) {
  const tasks::ListEdit edit = store_.RemoveTaskByName(name);
  if (edit.was_empty) ui_.ShowNotice(std::string(kEmptyOnRemove));
  Report(edit.write);
}

void TaskList::DeleteAllTasks() {
  if (ui_.MessageBox(std::string(tasks::kDeleteAllQuestion), "", mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    return;
  }
  ui_.SetItems(tasks::kListView, {});
  if (!store_.DeleteTaskFile()) ReportWriteFailure();
}

void TaskList::Report(const tasks::ListWrite& write) {
  // Failure is tested first, so a repair is never announced for a write that failed.
  if (write.failed) {
    ReportWriteFailure();
  } else if (write.outcome == tasks::ListWrite::kRepaired) {
    ui_.MessageBox(std::string(tasks::kRepairedText) + write.backup, "", mb::kIconWarning);
  }
}

void TaskList::ReportWriteFailure() { ui_.MessageBox(std::string(tasks::kWriteFailedText), "", mb::kIconError); }

}  // namespace vestrant
