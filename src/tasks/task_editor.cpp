#include "tasks/task_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/ini.h"
#include "platform/codepage.h"
#include "tasks/task_clock.h"
#include "tasks/task_numbers.h"

namespace vestrant {

using namespace tasks;

TaskEditor::TaskEditor(TaskStore& store, TaskList& list, Ui& ui, PageControl& pages)
    : store_(store), list_(list), ui_(ui), pages_(pages) {}

namespace {
// The number texts a new number must stay clear of: the list's names and the
// number given last.
std::vector<std::string> NumbersInUse(const TaskStore& store) {
  std::vector<std::string> texts = store.ReadTaskNames();
  texts.push_back(store.Read(kIdSection, kLastNumberKey));
  return texts;
}
}  // namespace

void TaskEditor::OpenNew() {
  pages_.Show(kEditorPage);
  ui_.SetText(kNameBox, std::to_string(NextTaskNumber(NumbersInUse(store_))));
}

void TaskEditor::OpenBlank() { pages_.Show(kEditorPage); }

void TaskEditor::OnFunctionChanged(int index) {
  const bool command = index == kSendCommand;
  ui_.SetVisible(kCommandBox, command);
  ui_.SetVisible(kCommandLabel, command);
  if (!command) ui_.SetText(kCommandBox, "NULL");
  ShowWarnings();
}

void TaskEditor::OnKindChanged(int index) {
  const KindCaptions& c = index == kOneTime  ? kOneTimeCaptions
                          : index == kDaily  ? kDailyCaptions
                          : index == kWeekly ? kWeeklyCaptions
                                             : kPeriodicCaptions;
  ui_.SetText(kTimeGroup, std::string(c.group));
  ui_.SetText(kTimeBefore, std::string(c.before));
  ui_.SetText(kTimeAfter, std::string(c.after));
  for (ControlId day : kDayBoxes) ui_.SetVisible(day, index == kWeekly);
  ShowWarnings();
}

void TaskEditor::ShowWarnings() {
  const int function = ui_.CurrentIndex(kFunctionBox);
  const bool shown = IsClockKind(ui_.CurrentIndex(kKindBox)) && (function == kStopServer || function == kRestartServer);
  for (ControlId id : {kWarnLabel, kWarnBox, kWarnAfter}) ui_.SetVisible(id, shown);
}

void TaskEditor::Cancel() {
  pages_.Show(kTaskPage);
  list_.RefreshTaskList();
}

bool TaskEditor::Save() {
  const ReadNumber number = ReadTaskNumber(ui_.Text(kNameBox));
  if (!number.value) {
    ui_.MessageBox(TaskNumberErrorText(number.error), "", mb::kIconError);
    return false;
  }
  // Stored as plain digits: "０７" and "7" are the same task number.
  const std::string name = std::to_string(*number.value);
  const std::vector<std::string> listed = store_.ReadTaskNames();
  for (const std::string& other : listed) {
    if (ReadTaskNumber(other).value == number.value) {
      ui_.MessageBox(std::string(kDuplicateNumberText), "", mb::kIconError);
      return false;
    }
  }
  const std::string command = ui_.Text(kCommandBox);
  const std::string remark = ui_.Text(kRemarkBox);
  // A line break would split the file's line and lose the task's later keys.
  if (!ini::IsStorableValue(command) || !ini::IsStorableValue(ui_.Text(kTimeBox)) || !ini::IsStorableValue(remark)) {
    ui_.MessageBox(std::string(kMultiLineText), "", mb::kIconError);
    return false;
  }
  const int kind_index = ui_.CurrentIndex(kKindBox);
  const int function_index = ui_.CurrentIndex(kFunctionBox);
  const bool utf8 = platform::NarrowIsUtf8();
  std::string time;
  std::string clock_time, weekdays, warnings;
  if (IsClockKind(kind_index)) {
    const std::optional<int> at = ParseClockTime(ui_.Text(kTimeBox), utf8);
    if (!at) {
      ui_.MessageBox(std::string(kClockTimeErrorText), "", mb::kIconError);
      return false;
    }
    clock_time = ClockTimeText(*at);
    if (kind_index == kWeekly) {
      unsigned days = 0;
      for (unsigned d = 0; d < 7; ++d) {
        if (ui_.IsChecked(kDayBoxes[d])) days |= 1u << d;
      }
      if (days == 0) {
        ui_.MessageBox(std::string(kNoWeekdayText), "", mb::kIconError);
        return false;
      }
      weekdays = WeekdaysText(days);
    }
    if (function_index == kStopServer || function_index == kRestartServer) {
      const std::optional<std::vector<int>> minutes = ParseWarningMinutes(ui_.Text(kWarnBox), utf8);
      if (!minutes) {
        ui_.MessageBox(std::string(kWarningErrorText), "", mb::kIconError);
        return false;
      }
      warnings = WarningMinutesText(*minutes);
    }
    // Never due for an older manager (see kNeverDueMinutes).
    time = std::string(kNeverDueMinutes);
  } else {
    // Minutes of 0 on a periodic task would run it at every tick.
    const bool periodic = kind_index == kPeriodic;
    const ReadNumber minutes = ParseTaskMinutes(ui_.Text(kTimeBox), periodic);
    if (!minutes.value) {
      ui_.MessageBox(MinutesErrorText(minutes.error, periodic), "", mb::kIconError);
      return false;
    }
    time = std::to_string(*minutes.value);
  }

  std::string list = store_.Read(kListSection, kListKey);
  // A hand-edited list may lack its final separator; the new name must not
  // merge with the last one.
  if (!list.empty() && !EndsWith(list, kSeparator)) list += kSeparator;
  list += name;
  list += kSeparator;
  // The last number only grows, so that the next proposal stays above it; one
  // out of range is replaced.
  const ReadNumber last = ReadTaskNumber(store_.Read(kIdSection, kLastNumberKey));
  const std::string new_last = std::to_string(last.value ? std::max(*last.value, *number.value) : *number.value);
  const std::string function = std::to_string(function_index);
  const std::string kind = std::to_string(kind_index);

  std::vector<IniFile::Entry> entries = {{kListSection, kListKey, list}, {kIdSection, kLastNumberKey, new_last},
                                         {name, kFunctionKey, function}, {name, kKindKey, kind},
                                         {name, kCommandKey, command},   {name, kTimeKey, time},
                                         {name, kRemarkKey, remark},     {name, kIntervalKey, time}};
  if (IsClockKind(kind_index)) {
    // A number reused after a deletion may still hold an older task's keys.
    entries.push_back({name, kClockTimeKey, clock_time});
    entries.push_back({name, kWeekdaysKey, weekdays});
    entries.push_back({name, kWarningsKey, warnings});
  }
  // One replace of the file: the task is stored whole or not at all.
  const bool ok = store_.File().WriteAll(entries);
  if (!ok) {
    ui_.MessageBox(std::string(kSaveFailedText), "", mb::kIconError);
    return false;
  }

  ui_.ShowNotice(std::string(kSavedNotice));
  list_.RefreshTaskList();
  pages_.Show(kTaskPage);
  return true;
}

}  // namespace vestrant
