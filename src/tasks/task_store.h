#pragma once
// The scheduled-task file "MCtime.cfg" and the task list view. Every
// operation reads the file afresh; nothing of it is cached.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui.h"
#include "platform/ini_file.h"
#include "platform/run_dir.h"

namespace vestrant {

namespace tasks {
inline constexpr std::string_view kFileName = "MCtime.cfg";
// Ends every name in the task list: three backslashes, three slashes.
inline constexpr std::string_view kSeparator = "\\\\\\///";
inline constexpr std::string_view kListSection = "VestrantEXcko";
inline constexpr std::string_view kListKey = "Name";
inline constexpr std::string_view kIdSection = "ID";
inline constexpr std::string_view kLastNumberKey = "Pro";
// Keys of a task's own section.
inline constexpr std::string_view kFunctionKey = "GN";
inline constexpr std::string_view kKindKey = "SX";
inline constexpr std::string_view kCommandKey = "CMD";
inline constexpr std::string_view kTimeKey = "Time";
inline constexpr std::string_view kIntervalKey = "Time2";
inline constexpr std::string_view kRemarkKey = "BZ";

// "GN" of a task. An older manager runs nothing for a number it does not
// know: a backup task is listed there with an empty operation and counts down
// as any other, and a one-time one leaves the list when due.
enum Function { kSendCommand = 0, kStartServer = 1, kStopServer = 2, kRestartServer = 3, kBackupWorld = 4 };
enum Kind { kOneTime = 0, kPeriodic = 1 };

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
inline constexpr Column kColumns[] = {{"序号", 80}, {"操作", 300}, {"剩余", 60}, {"属性", 100}, {"备注", 150}};

// The names of a "Name" text: split at every separator; the empty piece after
// the last separator is not a task, an empty piece elsewhere is kept (a
// damaged list).
std::vector<std::string> ParseTaskNames(std::string_view list_text);
// The "Name" text for these names; none when a name is empty.
std::optional<std::string> JoinTaskNames(const std::vector<std::string>& names);

inline constexpr std::string_view kWriteFailedText = "写入计划任务文件 MCtime.cfg 失败！请检查磁盘空间和文件权限。";
}  // namespace tasks

class TaskStore {
 public:
  TaskStore(const RunDir& run_dir, Ui& ui);

  const IniFile& File() const { return file_; }
  bool Exists() const { return file_.Exists(); }
  std::string Read(std::string_view section, std::string_view key, std::string_view def = {}) const {
    return file_.Read(section, key, def);
  }
  bool Write(std::string_view section, std::string_view key, std::string_view value) const {
    return file_.Write(section, key, value);
  }
  std::vector<std::string> ReadTaskNames() const;

  // Start-up: a missing file gets "Pro" = "0" in "ID". False when it could
  // not be written.
  bool EnsureTaskFile();

  // One row per task, cells joined by "\t", in list order.
  std::vector<std::string> TaskRows() const;
  void RefreshTaskList();
  // "删除任务": the selected row's task leaves the list.
  void DeleteSelectedTask();
  // A one-time task that has run: the first entry of that name leaves the list.
  void RemoveTaskByName(std::string_view name);
  // "全部删除": the view emptied and the file deleted.
  void DeleteAllTasks();
  // A left press on the list view: the parsed list into the shared array.
  void ReloadTaskNames() { task_names_ = ReadTaskNames(); }

  // The shared in-memory array of task names, refilled by each scheduler tick.
  const std::vector<std::string>& TaskNames() const { return task_names_; }
  void SetTaskNames(std::vector<std::string> names) { task_names_ = std::move(names); }

  void ReportWriteFailure();

 private:
  // Writes "Name" rebuilt from `names`; on an empty entry wipes the store
  // instead and shows `damaged_text` (before the wipe when `box_first`).
  // Whether "Name" was written.
  bool WriteBackOrWipe(const std::vector<std::string>& names, const std::string& damaged_text, bool box_first);
  void RemoveFileOrReport();

  Ui& ui_;
  IniFile file_;
  std::vector<std::string> task_names_;
};

}  // namespace vestrant
