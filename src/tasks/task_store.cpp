#include "tasks/task_store.h"

#include <ctime>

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

TaskStore::TaskStore(const RunDir& run_dir) : file_(run_dir.File(tasks::kFileName)) {}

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

std::string TaskStore::SetAsideDamagedFile() const {
  std::string text;
  if (!platform::ReadRunDirFile(file_.Path(), text, platform::kTextFileLimit)) return {};
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
  const std::string base = file_.Path() + ".bad-" + stamp;
  std::string path = base;
  // An earlier copy of the same second is kept as well.
  for (int n = 2; platform::PathExists(path); ++n) path = base + "-" + std::to_string(n);
  return platform::WriteFileAtomic(path, text) ? path : std::string();
}

tasks::ListWrite TaskStore::WriteTaskNames(const std::vector<std::string>& names) const {
  tasks::ListWrite result;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (!name.empty()) kept.push_back(name);
  }
  if (kept.size() != names.size()) {
    result.outcome = tasks::ListWrite::kRepaired;
    result.backup = SetAsideDamagedFile();
    if (result.backup.empty()) {
      result.failed = true;
      return result;
    }
  }
  if (names.empty()) {
    result.outcome = tasks::ListWrite::kDeleted;
    result.failed = !file_.Remove();
    return result;
  }
  result.failed = !file_.Write(tasks::kListSection, tasks::kListKey, *tasks::JoinTaskNames(kept));
  return result;
}

tasks::ListEdit TaskStore::RemoveTaskByName(std::string_view name) const {
  std::vector<std::string> names = ReadTaskNames();
  tasks::ListEdit edit;
  edit.was_empty = names.empty();
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (*it == name) {
      names.erase(it);
      break;
    }
  }
  edit.write = WriteTaskNames(names);
  return edit;
}

bool TaskStore::DeleteTaskFile() const { return file_.Remove(); }

}  // namespace vestrant
