#pragma once
// The scheduled-task file "MCtime.cfg". Every operation reads the file
// afresh; nothing of it is cached. It shows nothing: what an operation did
// is its result, and tasks/task_list tells the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Keys of a task at a time of day (kDaily, kWeekly): the time "HH:MM", the
// weekdays "1,3,5" (1 is Monday, 7 Sunday), the "提前提醒" minutes "10,5,1".
inline constexpr std::string_view kClockTimeKey = "At";
inline constexpr std::string_view kWeekdaysKey = "Days";
inline constexpr std::string_view kWarningsKey = "Warn";
// "Time" and "Time2" of a task at a time of day. An older manager acts on a
// due task whose "SX" it does not know at every tick, and a task is due when
// its "Time" is 1 or less; it only counts this one down, by one a minute, so
// it reaches 1 after some 1 900 years. This manager never reads these two
// keys of such a task; its next run follows from the clock.
inline constexpr std::string_view kNeverDueMinutes = "999999999";

// "GN" of a task. An older manager runs nothing for a number it does not
// know: a backup task is listed there with an empty operation and counts down
// as any other, and a one-time one leaves the list when due.
enum Function { kSendCommand = 0, kStartServer = 1, kStopServer = 2, kRestartServer = 3, kBackupWorld = 4 };
enum Kind { kOneTime = 0, kPeriodic = 1, kDaily = 2, kWeekly = 3 };
inline bool IsClockKind(long long kind) { return kind == kDaily || kind == kWeekly; }

// The names of a "Name" text: split at every separator; the empty piece after
// the last separator is not a task, an empty piece elsewhere is kept (a
// damaged list).
std::vector<std::string> ParseTaskNames(std::string_view list_text);
// The "Name" text for these names; none when a name is empty.
std::optional<std::string> JoinTaskNames(const std::vector<std::string>& names);

// What a rewrite of the list did to the file.
struct ListWrite {
  enum Outcome {
    kWritten,   // "Name" holds the names
    kDeleted,   // no name was left: the file was deleted
    kRepaired,  // empty names (a damaged list) were dropped, the rest kept;
                // the file as it was is in `backup`
  };
  Outcome outcome = kWritten;
  // The file could not be written or deleted and is as it was.
  bool failed = false;
  // kRepaired: the copy of the damaged file beside it.
  std::string backup;
  bool Written() const { return outcome != kDeleted && !failed; }
};

// A task taken out of the list.
struct ListEdit {
  bool was_empty = false;  // the list held no name to begin with
  ListWrite write;
};
}  // namespace tasks

class TaskStore {
 public:
  explicit TaskStore(const RunDir& run_dir);

  const IniFile& File() const { return file_; }
  bool Exists() const { return file_.Exists(); }
  std::string Read(std::string_view section, std::string_view key, std::string_view def = {}) const {
    return file_.Read(section, key, def);
  }
  bool Write(std::string_view section, std::string_view key, std::string_view value) const {
    return file_.Write(section, key, value);
  }
  std::vector<std::string> ReadTaskNames() const;
  // The file read once, for a tick or a refresh; none when it is missing or
  // cannot be read. `text` gets the bytes read.
  std::optional<ini::Document> Load(std::string* text = nullptr) const { return file_.Load(text); }
  // The file replaced by the document in one atomic write.
  bool Save(const ini::Document& document) const { return file_.Save(document); }

  // Start-up: a missing file gets "Pro" = "0" in "ID". False when it could
  // not be written.
  bool EnsureTaskFile();

  // One row per task, cells joined by "\t", in list order; the file read
  // once. A task at a time of day shows its next run after `now` (seconds
  // since 1970 UTC) as local date and time under "剩余".
  std::vector<std::string> TaskRows(std::int64_t now) const;
  std::vector<std::string> TaskRows(const ini::Document& file, std::int64_t now) const;

  // "Name" rebuilt from `names`; with no name at all the file is deleted
  // instead. Empty names (a damaged list) are dropped and the other names
  // and every task's keys kept, after the file as it was has been copied to
  // "MCtime.cfg.bad-<date>-<time>" beside it; when that copy cannot be made
  // nothing is written.
  tasks::ListWrite WriteTaskNames(const std::vector<std::string>& names) const;
  // The same on a document read with Load (`text` the bytes it was read
  // from): "Name" is changed in the document, for the caller to Save unless
  // the file was deleted or the copy of a damaged file could not be made.
  tasks::ListWrite WriteTaskNames(ini::Document& file, const std::string& text,
                                  const std::vector<std::string>& names) const;
  // A one-time task that has run: the first entry of that name leaves the list.
  tasks::ListEdit RemoveTaskByName(std::string_view name) const;
  // The whole file deleted; true when it is gone (or was never there).
  bool DeleteTaskFile() const;
  // A left press on the list view: the parsed list into the shared array.
  void ReloadTaskNames() { task_names_ = ReadTaskNames(); }

  // The shared in-memory array of task names, refilled by each scheduler tick.
  const std::vector<std::string>& TaskNames() const { return task_names_; }
  void SetTaskNames(std::vector<std::string> names) { task_names_ = std::move(names); }

 private:
  // The path of the copy, or empty when it could not be made.
  std::string SetAsideDamagedFile(const std::string& text) const;

  IniFile file_;
  std::vector<std::string> task_names_;
};

}  // namespace vestrant
