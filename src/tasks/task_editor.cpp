#include "tasks/task_editor.h"

#include <string>

#include "base/bytes.h"
#include "base/ini.h"

namespace vestrant {

using namespace tasks;

TaskEditor::TaskEditor(TaskStore& store, TaskList& list, Ui& ui, PageControl& pages)
    : store_(store), list_(list), ui_(ui), pages_(pages) {}

void TaskEditor::OpenNew() {
  pages_.Show(kEditorPage);
  const long long last = ToInt(store_.Read(kIdSection, kLastNumberKey, "0"));
  ui_.SetText(kNameBox, std::to_string(last + 1));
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
  const std::string name = ui_.Text(kNameBox);
  if (ToInt(store_.Read(kIdSection, kLastNumberKey, "0")) >= ToInt(name)) {
    ui_.MessageBox(std::string(kDuplicateNumberText), "", mb::kIconError);
    return false;
  }
  // The name becomes a section header and an entry of the list: it must
  // read back as itself and must not split the list.
  if (!ini::IsStorableSection(name) || TrimBlanks(name) != name || Contains(name, kSeparator)) {
    ui_.MessageBox(std::string(kBadNumberText), "", mb::kIconError);
    return false;
  }
  const std::string command = ui_.Text(kCommandBox);
  const std::string time = ui_.Text(kTimeBox);
  const std::string remark = ui_.Text(kRemarkBox);
  // A line break would split the file's line and lose the task's later keys.
  if (!ini::IsStorableValue(command) || !ini::IsStorableValue(time) || !ini::IsStorableValue(remark)) {
    ui_.MessageBox(std::string(kMultiLineText), "", mb::kIconError);
    return false;
  }

  const std::string old_list = store_.Read(kListSection, kListKey);
  const std::string old_last = store_.Read(kIdSection, kLastNumberKey);
  std::string list = old_list;
  // A hand-edited list may lack its final separator; the new name must not
  // merge with the last one.
  if (!list.empty() && !EndsWith(list, kSeparator)) list += kSeparator;
  list += name;
  list += kSeparator;

  bool ok = store_.Write(kListSection, kListKey, list) && store_.Write(kIdSection, kLastNumberKey, name) &&
            store_.Write(name, kFunctionKey, std::to_string(ui_.CurrentIndex(kFunctionBox))) &&
            store_.Write(name, kKindKey, std::to_string(ui_.CurrentIndex(kKindBox))) &&
            store_.Write(name, kCommandKey, command) && store_.Write(name, kTimeKey, time) &&
            store_.Write(name, kRemarkKey, remark) && store_.Write(name, kIntervalKey, time);
  if (!ok) {
    // Keep the list and the number as they were, so that no half-written
    // task is run.
    if (store_.Read(kListSection, kListKey) != old_list) store_.Write(kListSection, kListKey, old_list);
    if (store_.Read(kIdSection, kLastNumberKey) != old_last) store_.Write(kIdSection, kLastNumberKey, old_last);
    ui_.MessageBox(std::string(kSaveFailedText), "", mb::kIconError);
    return false;
  }

  ui_.ShowNotice(std::string(kSavedNotice));
  list_.RefreshTaskList();
  pages_.Show(kTaskPage);
  return true;
}

}  // namespace vestrant
