#pragma once
// The task list view of page 7 and what the list operations tell the user:
// the store changes the file, this class shows the rows, notices and boxes.
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/ui.h"
#include "tasks/task_store.h"

namespace vestrant {

namespace tasks {
inline constexpr int kTaskPage = 7;
inline constexpr int kEditorPage = 9;
inline constexpr ControlId kListView{"超级列表框1"};
inline constexpr ControlId kListMenu{"计划任务菜单"};
inline constexpr ControlId kNewTaskButton{"按钮12"};
inline constexpr ControlId kRefreshButton{"按钮21"};
inline constexpr ControlId kBackupNowButton{"立即备份"};
inline constexpr ControlId kBackupFolderButton{"打开备份目录"};

struct Column {
  std::string_view header;
  int width;
};
// "剩余" holds a date and time for a task at a time of day, "属性" its days.
inline constexpr Column kColumns[] = {{"序号", 80}, {"操作", 260}, {"剩余", 130}, {"属性", 150}, {"备注", 150}};

inline constexpr std::string_view kWriteFailedText = "写入计划任务文件 MCtime.cfg 失败！请检查磁盘空间和文件权限。";
inline constexpr std::string_view kDeleteAllQuestion = "确定要删除全部计划任务吗？删除后无法恢复。";
inline constexpr std::string_view kRepairedText =
    "任务队列中发现空内容的条目，已将其移除，其余任务都已保留。原来的任务文件已备份为：\r\n";
}  // namespace tasks

class TaskList {
 public:
  TaskList(TaskStore& store, Ui& ui);

  // The clock of the next runs shown (the system's unless set).
  void SetClock(Clock& clock) { clock_ = &clock; }
  Clock& GetClock() { return *clock_; }
  // The view refilled from the file.
  void RefreshTaskList();
  // The view refilled from the file as read (and changed) by a tick.
  void RefreshTaskList(const ini::Document& file);
  // "删除任务": the selected row's task leaves the list.
  void DeleteSelectedTask();
  // A one-time task that has run: the first entry of that name leaves the list.
  void RemoveTaskByName(std::string_view name);
  // "全部删除": once the user said yes, the view emptied and the file deleted.
  void DeleteAllTasks();
  // The box of a write to the task file that failed.
  void ReportWriteFailure();
  // The box for a rewrite that failed or set a damaged file aside.
  void Report(const tasks::ListWrite& write);

 private:
  TaskStore& store_;
  Ui& ui_;
  Clock* clock_ = &SystemClock();
};

}  // namespace vestrant
