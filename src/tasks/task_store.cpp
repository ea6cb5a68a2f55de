/*
 * Turns the scheduled-task file into task names and display rows, and rewrites its list of names.
 * The list text is split into names, and each name is also the section that holds that task's
 * keys. Both ways of changing the list end in the WriteTaskNames that works on a loaded document;
 * it replaces the list, deletes the file, or repairs a damaged list once a copy is set aside. That
 * overload leaves saving to its caller, so a tick can put countdowns and the new list into one
 * write.
 */
#include "tasks/task_store.h"

#include <algorithm>
#include <ctime>

#include "base/bytes.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "tasks/task_clock.h"
#include "tasks/task_numbers.h"

namespace vestrant {

namespace tasks {

// One empty piece at the end is dropped, no more: a text ending in two separators in a row still
// yields an empty name, which WriteTaskNames takes as damage.
std::vector<std::string> ParseTaskNames(std::string_view list_text) {
  std::vector<std::string> names = Split(list_text, kSeparator);
  if (!names.empty() && names.back().empty()) names.pop_back();
  return names;
}

// An empty name would read back as damage, so the whole list is refused. No names at all give an
// empty text, not nullopt.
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
std::string Operation(const ini::Document& file, const std::string& name) {
  switch (ToInt(file.Get(name, tasks::kFunctionKey))) {
    case tasks::kSendCommand:
      return "执行指令:" + file.Get(name, tasks::kCommandKey, "空");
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
    case tasks::kDaily:
      return "每天定时";
    case tasks::kWeekly:
      return "每周定时";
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

std::vector<std::string> TaskStore::TaskRows(std::int64_t now) const {
  const std::optional<ini::Document> file = Load();
  if (!file) return {};
  return TaskRows(*file, now);
}

std::vector<std::string> TaskStore::TaskRows(const ini::Document& file, std::int64_t now) const {
  std::vector<std::string> rows;
  tasks::LocalCalendar calendar;
  const bool utf8 = platform::NarrowIsUtf8();
  for (const std::string& name : tasks::ParseTaskNames(file.Get(tasks::kListSection, tasks::kListKey))) {
    const long long kind = ToInt(file.Get(name, tasks::kKindKey));
    std::string left;
    std::string kind_text = KindText(kind);
    if (tasks::IsClockKind(kind)) {
      const auto schedule = tasks::ReadClockSchedule(file, name, kind, utf8);
      // An unreadable schedule and one without a next run show the same error text; the second
      // still gets its time in the kind cell.
      const auto next = schedule ? calendar.NextRun(*schedule, now) : std::nullopt;
      left = next ? tasks::LocalCalendar::Text(*next) : "时间设置有误";
      if (schedule) {
        kind_text += " ";
        if (kind == tasks::kWeekly) kind_text += tasks::WeekdayNames(schedule->weekdays) + " ";
        kind_text += tasks::ClockTimeText(schedule->minute_of_day);
      }
    } else {
      // The minutes left carry their unit, as the column also holds dates; a
      // damaged value is shown as it is.
      left = file.Get(name, tasks::kTimeKey);
      // "30" becomes "30 分钟"; "30x" stays as stored. The empty test is needed because all_of is
      // true for an empty text.
      if (!left.empty() && std::all_of(left.begin(), left.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        left += " 分钟";
      }
    }
    std::string row = Cell(name);
    row += '\t';
    row += Cell(Operation(file, name));
    row += '\t';
    row += Cell(left);
    row += '\t';
    row += kind_text;
    row += '\t';
    row += Cell(file.Get(name, tasks::kRemarkKey));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string TaskStore::SetAsideDamagedFile(const std::string& text) const {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  // Without a local time the stamp stays empty; the loop below still finds a free name, trying
  // "-2", then "-3" and so on.
  if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
  const std::string base = file_.Path() + ".bad-" + stamp;
  std::string path = base;
  // An earlier copy of the same second is kept as well.
  for (int n = 2; platform::PathExists(path); ++n) path = base + "-" + std::to_string(n);
  return platform::WriteFileAtomic(path, text) ? path : std::string();
}

// Reads the raw bytes itself, as the other overload needs them for the backup copy. A file that is
// not there counts as an empty one.
tasks::ListWrite TaskStore::WriteTaskNames(const std::vector<std::string>& names) const {
  std::string text;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  // What cannot be read is not replaced by a file that lacks it.
  if (!platform::ReadRunDirFile(file_.Path(), text, platform::kTextFileLimit, &why) &&
      why != platform::ReadFailure::kNotFound) {
    tasks::ListWrite result;
    result.failed = true;
    return result;
  }
  ini::Document file(text, platform::NativeLineEnd());
  tasks::ListWrite result = WriteTaskNames(file, text, names);
  // Saving after kDeleted would bring the file back, and saving after a failed copy would
  // overwrite the damaged file.
  if (result.outcome != tasks::ListWrite::kDeleted && !result.failed) result.failed = !file_.Save(file);
  return result;
}

tasks::ListWrite TaskStore::WriteTaskNames(ini::Document& file, const std::string& text,
                                           const std::vector<std::string>& names) const {
  tasks::ListWrite result;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (!name.empty()) kept.push_back(name);
  }
  if (kept.size() != names.size()) {
    result.outcome = tasks::ListWrite::kRepaired;
    result.backup = SetAsideDamagedFile(text);
    if (result.backup.empty()) {
      result.failed = true;
      return result;
    }
  }
  // Tests `names`, not `kept`: a list of nothing but empty names is repaired to an empty list, and
  // the tasks' sections stay.
  if (names.empty()) {
    result.outcome = tasks::ListWrite::kDeleted;
    result.failed = !file_.Remove();
    return result;
  }
  // Holds a value, since an empty name is the one thing JoinTaskNames refuses and `kept` has none.
  const std::string joined = *tasks::JoinTaskNames(kept);
  // A name with a NUL byte cannot be stored: the file stays as it is.
  if (!ini::IsStorableValue(joined)) {
    result.failed = true;
    return result;
  }
  file.Set(tasks::kListSection, tasks::kListKey, joined);
  return result;
}

tasks::ListEdit TaskStore::RemoveTaskByName(std::string_view name) const {
  std::vector<std::string> names = ReadTaskNames();
  tasks::ListEdit edit;
  // Taken before the erase, so the caller can tell a list that was empty from one that just lost
  // its last task; both end with the file deleted. A name not found still rewrites the list.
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
