#include "tasks/task_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/ini.h"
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
}

void TaskEditor::OnKindChanged(int index) {
  const KindCaptions& c = index == kOneTime ? kOneTimeCaptions : kPeriodicCaptions;
  ui_.SetText(kTimeGroup, std::string(c.group));
  ui_.SetText(kTimeBefore, std::string(c.before));
  ui_.SetText(kTimeAfter, std::string(c.after));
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
  // Minutes of 0 on a periodic task would run it at every tick.
  const bool periodic = ui_.CurrentIndex(kKindBox) == kPeriodic;
  const ReadNumber minutes = ParseTaskMinutes(ui_.Text(kTimeBox), periodic);
  if (!minutes.value) {
    ui_.MessageBox(MinutesErrorText(minutes.error, periodic), "", mb::kIconError);
    return false;
  }
  const std::string time = std::to_string(*minutes.value);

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
  const std::string function = std::to_string(ui_.CurrentIndex(kFunctionBox));
  const std::string kind = std::to_string(ui_.CurrentIndex(kKindBox));

  // One replace of the file: the task is stored whole or not at all.
  const bool ok = store_.File().WriteAll({{kListSection, kListKey, list},
                                          {kIdSection, kLastNumberKey, new_last},
                                          {name, kFunctionKey, function},
                                          {name, kKindKey, kind},
                                          {name, kCommandKey, command},
                                          {name, kTimeKey, time},
                                          {name, kRemarkKey, remark},
                                          {name, kIntervalKey, time}});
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
