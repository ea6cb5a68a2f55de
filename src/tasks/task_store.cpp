#include "tasks/task_store.h"

#include "base/bytes.h"
#include "platform/fs.h"

namespace vestrant {

namespace tasks {

std::vector<std::string> ParseTaskNames(std::string_view list_text) {
  std::vector<std::string> names = Split(list_text, kSeparator);
  if (!names.empty() && names.back().empty()) names.pop_back();
  return names;
}

std::optional<std::string> JoinTaskNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (name.empty()) return std::nullopt;
    text += name;
    text += kSeparator;
  }
  return text;
}

}  // namespace tasks

namespace {
constexpr std::string_view kEmptyOnDelete = "数据异常。任务队列可能已经为空。";
constexpr std::string_view kEmptyOnRemove = "数据异常。强烈建议全部删除。";
constexpr std::string_view kDamagedOnDelete =
    "异常：发现空内容任务队列，为服务器保障数据安全已全部删除任务队列。十分抱歉。";
constexpr std::string_view kDamagedOnRemove = "异常：发现空内容任务队列，为保障数据安全已全部删除任务队列。十分抱歉。";

std::string Operation(const TaskStore& store, const std::string& name) {
  switch (ToInt(store.Read(name, tasks::kFunctionKey))) {
    case tasks::kSendCommand:
      return "执行指令:" + store.Read(name, tasks::kCommandKey, "空");
    case tasks::kStartServer:
      return "开启服务器（自定义参数或自动参数,必须先确认服务器被关闭）";
    case tasks::kStopServer:
      return "关闭服务器（将向控制台发送stop）";
    case tasks::kRestartServer:
      return "重启服务器(自动关服再重启,切勿开启自动重启机制)";
    case tasks::kBackupWorld:
      return "备份世界（打包存档到备份目录）";
    default:
      return {};
  }
}

std::string KindText(long long kind) {
  switch (kind) {
    case tasks::kOneTime:
      return "一次性任务";
    case tasks::kPeriodic:
      return "周期性任务";
    default:
      return {};
  }
}

// A row goes to the view with its cells joined by tabs; a tab inside a cell
// would shift the cells after it.
std::string Cell(std::string_view text) { return ReplaceAll(text, "\t", " "); }
}  // namespace

TaskStore::TaskStore(const RunDir& run_dir, Ui& ui) : ui_(ui), file_(run_dir.File(tasks::kFileName)) {}

std::vector<std::string> TaskStore::ReadTaskNames() const {
  return tasks::ParseTaskNames(file_.Read(tasks::kListSection, tasks::kListKey));
}

bool TaskStore::EnsureTaskFile() {
  if (file_.Exists()) return true;
  return file_.Write(tasks::kIdSection, tasks::kLastNumberKey, "0");
}

std::vector<std::string> TaskStore::TaskRows() const {
  std::vector<std::string> rows;
  for (const std::string& name : ReadTaskNames()) {
    std::string row = Cell(name);
    row += '\t';
    row += Cell(Operation(*this, name));
    row += '\t';
    row += Cell(Read(name, tasks::kTimeKey));
    row += '\t';
    row += KindText(ToInt(Read(name, tasks::kKindKey)));
    row += '\t';
    row += Cell(Read(name, tasks::kRemarkKey));
    rows.push_back(std::move(row));
  }
  return rows;
}

void TaskStore::RefreshTaskList() { ui_.SetItems(tasks::kListView, TaskRows()); }

void TaskStore::DeleteSelectedTask() {
  std::vector<std::string> names = ReadTaskNames();
  if (names.empty()) ui_.ShowNotice(std::string(kEmptyOnDelete));
  const int row = ui_.CurrentIndex(tasks::kListView);
  if (row >= 0 && static_cast<std::size_t>(row) < names.size()) names.erase(names.begin() + row);
  if (names.empty()) {
    RemoveFileOrReport();
    return;
  }
  if (WriteBackOrWipe(names, std::string(kDamagedOnDelete), true)) RefreshTaskList();
}

void TaskStore::RemoveTaskByName(std::string_view name) {
  std::vector<std::string> names = ReadTaskNames();
  if (names.empty()) ui_.ShowNotice(std::string(kEmptyOnRemove));
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (*it == name) {
      names.erase(it);
      break;
    }
  }
  if (names.empty()) {
    RemoveFileOrReport();
    return;
  }
  WriteBackOrWipe(names, std::string(kDamagedOnRemove), false);
}

void TaskStore::DeleteAllTasks() {
  ui_.SetItems(tasks::kListView, {});
  RemoveFileOrReport();
}

bool TaskStore::WriteBackOrWipe(const std::vector<std::string>& names, const std::string& damaged_text,
                                bool box_first) {
  std::optional<std::string> list = tasks::JoinTaskNames(names);
  if (!list) {
    if (box_first) ui_.MessageBox(damaged_text, "", mb::kIconError);
    RemoveFileOrReport();
    if (!box_first) ui_.MessageBox(damaged_text, "", mb::kIconError);
    return false;
  }
  if (!file_.Write(tasks::kListSection, tasks::kListKey, *list)) {
    ReportWriteFailure();
    return false;
  }
  return true;
}

void TaskStore::RemoveFileOrReport() {
  if (!file_.Remove()) ReportWriteFailure();
}

void TaskStore::ReportWriteFailure() {
  ui_.MessageBox(std::string(tasks::kWriteFailedText), "", mb::kIconError);
}

}  // namespace vestrant
