#include "tasks/task_list.h"

#include <vector>

namespace vestrant {

namespace {
constexpr std::string_view kEmptyOnDelete = "数据异常。任务队列可能已经为空。";
constexpr std::string_view kEmptyOnRemove = "数据异常。强烈建议全部删除。";
constexpr std::string_view kDamagedOnDelete =
    "异常：发现空内容任务队列，为服务器保障数据安全已全部删除任务队列。十分抱歉。";
constexpr std::string_view kDamagedOnRemove = "异常：发现空内容任务队列，为保障数据安全已全部删除任务队列。十分抱歉。";
}  // namespace

TaskList::TaskList(TaskStore& store, Ui& ui) : store_(store), ui_(ui) {}

void TaskList::RefreshTaskList() { ui_.SetItems(tasks::kListView, store_.TaskRows()); }

void TaskList::DeleteSelectedTask() {
  std::vector<std::string> names = store_.ReadTaskNames();
  if (names.empty()) ui_.ShowNotice(std::string(kEmptyOnDelete));
  const int row = ui_.CurrentIndex(tasks::kListView);
  if (row >= 0 && static_cast<std::size_t>(row) < names.size()) names.erase(names.begin() + row);
  // A damaged list is told before it is wiped.
  if (!names.empty() && !tasks::JoinTaskNames(names)) {
    ui_.MessageBox(std::string(kDamagedOnDelete), "", mb::kIconError);
  }
  const tasks::ListWrite write = store_.WriteTaskNames(names);
  if (write.failed) ReportWriteFailure();
  if (write.Written()) RefreshTaskList();
}

void TaskList::RemoveTaskByName(std::string_view name) {
  const tasks::ListEdit edit = store_.RemoveTaskByName(name);
  if (edit.was_empty) ui_.ShowNotice(std::string(kEmptyOnRemove));
  if (edit.write.failed) ReportWriteFailure();
  if (edit.write.outcome == tasks::ListWrite::kWiped) ui_.MessageBox(std::string(kDamagedOnRemove), "", mb::kIconError);
}

void TaskList::DeleteAllTasks() {
  ui_.SetItems(tasks::kListView, {});
  if (!store_.DeleteTaskFile()) ReportWriteFailure();
}

void TaskList::ReportWriteFailure() {
  ui_.MessageBox(std::string(tasks::kWriteFailedText), "", mb::kIconError);
}

}  // namespace vestrant
