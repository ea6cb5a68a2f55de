/*
 * Wires the scheduled tasks to the server, the backup and the shell, and describes the list page
 * and the editor page. The constructor hands tasks_ its actions as callbacks; Describe binds the
 * buttons, the list and the combo boxes to the list and the editor inside tasks_. OnCreated starts
 * the scheduler, which has its clock, backup and stop actions by then.
 */
#include "app/tasks/tasks_feature.h"

#include <string>

#include "app/backup/backup_feature.h"
#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "tasks/task_editor.h"
#include "tasks/task_list.h"

namespace vestrant {

// The callbacks keep app and backup by reference, so both must outlive tasks_.
TasksFeature::TasksFeature(AppServices& app, BackupFeature& backup)
    : tasks_(
          app.Dir(), app.GetUi(), app.Pages(), app.Timers(), [&app] { app.Server().Launch(); },
          [&app](std::string_view text) { return app.Server().Send(text); }, app.Shared().restart_once) {
  tasks_.SetClock(app.GetClock());
  // Passed as the "after" work, so Shell::OnNavClick refreshes the list once the label is marked
  // current and before the page is shown.
  app.GetShell().SetNavWork(kNavTasks, nullptr, [this] { tasks_.List().RefreshTaskList(); });
  tasks_.Scheduler().SetBackup([&backup] { backup.Start(); });
  tasks_.Scheduler().SetStopServer([&app] { app.Server().Stop(); });
  // Acts on the server by itself.
  app.ServerActing().Add(tasks_.Scheduler().Timer());
}

void TasksFeature::Describe(DescriptionBuilder& b, TasksFeature* self) {
  using K = ControlKind;
  namespace t = tasks;
  // Looks the editor up when an event fires. Describe may be given a null self, so self must not
  // be followed while the controls are being described.
  auto editor = [self] { return &self->tasks_.Editor(); };

  b.In(kTasksPage);
  b.Heading(kTasksPage, {16, 10, 400, 24}, "计划任务");
  ControlSpec& list = b.Add(K::kListView, t::kListView, kTasksPage, {12, 44, 774, 340});
  for (const t::Column& column : t::kColumns) list.columns.push_back({std::string(column.header), column.width});
  list.on.click = [self] { self->tasks_.OnListLeftPress(); };
  list.on.context = [self] { self->tasks_.OnListRightClick(); };
  b.Add(K::kMenu, t::kListMenu, kTasksPage, {}).items = {std::string(t::kMenuDelete), std::string(t::kMenuNew),
                                                         std::string(t::kMenuDeleteAll)};

  b.Add(K::kButton, t::kNewTaskButton, kTasksPage, {12, 396, 150, 34}, "新建计划任务").on.click = [editor] {
    editor()->OpenNew();
  };
  b.Add(K::kButton, t::kRefreshButton, kTasksPage, {178, 396, 100, 34}, "刷新").on.click = [self] {
    self->tasks_.List().RefreshTaskList();
  };
  b.Caption(kTasksPage, {420, 14, 366, 22}, "右键点击列表可删除任务。");

  // The editor page.
  constexpr int kLeft = 24;
  constexpr int kLabelWidth = 300;
  // 24 + 300 + 8 = 332. A field of 300 then ends at 632, the right edge shared with the time group
  // (24 + 608) and the cancel button (492 + 140).
  constexpr int kFieldLeft = kLeft + kLabelWidth + 8;
  constexpr int kFieldWidth = 300;
  constexpr int kHeight = 26;
  b.In(kTaskEditorPage);
  // Right-aligned, so that each text ends 8 before its field whatever its length.
  auto label = [&](ControlId id, std::string text, int top) {
    ControlSpec& c = b.Add(K::kLabel, id, kTaskEditorPage, {kLeft, top, kLabelWidth, kHeight}, std::move(text));
    c.align = Align::kRight;
  };
  // Returns the spec so that a combo box can be given its items and select event; callers finish
  // with it before the next Add.
  auto field = [&](K kind, ControlId id, int top) -> ControlSpec& {
    return b.Add(kind, id, kTaskEditorPage, {kFieldLeft, top, kFieldWidth, kHeight});
  };

  b.Heading(kTaskEditorPage, {16, 10, 400, 24}, "新建计划任务界面");
  label(ControlId{}, "新建计划任务序号（自定义，不可重复）：", 50);
  field(K::kEdit, t::kNameBox, 50);

  label(ControlId{}, "任务功能：", 88);
  ControlSpec& function = field(K::kComboBox, t::kFunctionBox, 88);
  function.items = ItemStrings(t::kFunctionItems);
  function.on.select = [editor](int index) { editor()->OnFunctionChanged(index); };

  label(t::kCommandLabel, "命令：", 126);
  field(K::kEdit, t::kCommandBox, 126);

  label(ControlId{}, "任务属性：", 164);
  ControlSpec& kind = field(K::kComboBox, t::kKindBox, 164);
  kind.items = ItemStrings(t::kKindItems);
  kind.on.select = [editor](int index) { editor()->OnKindChanged(index); };

  // The time group: the minutes or the time of day on its first row, the
  // weekdays and the warnings below for the kinds that have them.
  b.Add(K::kGroup, t::kTimeGroup, kTaskEditorPage, {kLeft, 200, 608, 128}, std::string(t::kOneTimeCaptions.group));
  b.Add(K::kLabel, t::kTimeBefore, t::kTimeGroup, {16, 26, 90, kHeight}, std::string(t::kOneTimeCaptions.before))
      .align = Align::kRight;
  b.Add(K::kEdit, t::kTimeBox, t::kTimeGroup, {112, 26, 80, kHeight});
  b.Add(K::kLabel, t::kTimeAfter, t::kTimeGroup, {200, 26, 390, kHeight}, std::string(t::kOneTimeCaptions.after));
  // Seven boxes 72 apart: the first at 16, the last at 16 + 6 * 72 = 448, ending at 516 and so
  // within the group's width of 608.
  for (int d = 0; d < 7; ++d) {
    b.Add(K::kCheckBox, t::kDayBoxes[d], t::kTimeGroup, {16 + d * 72, 60, 68, kHeight}, std::string(t::kDayBoxTexts[d]))
        .visible = false;
  }
  ControlSpec& warn_label =
      b.Add(K::kLabel, t::kWarnLabel, t::kTimeGroup, {16, 92, 90, kHeight}, std::string(t::kWarnLabelText));
  warn_label.align = Align::kRight;
  warn_label.visible = false;
  b.Add(K::kEdit, t::kWarnBox, t::kTimeGroup, {112, 92, 80, kHeight}).visible = false;
  b.Add(K::kLabel, t::kWarnAfter, t::kTimeGroup, {200, 92, 390, kHeight}, std::string(t::kWarnAfterText)).visible =
      false;

  label(ControlId{}, "任务备注（可不填，中英随意）：", 344);
  field(K::kEdit, t::kRemarkBox, 344);

  b.Add(K::kButton, t::kSaveButton, kTaskEditorPage, {kFieldLeft, 394, 140, 34}, "确定").on.click = [editor] {
    editor()->Save();
  };
  b.Add(K::kButton, t::kCancelButton, kTaskEditorPage, {kFieldLeft + 160, 394, 140, 34}, "取消").on.click = [editor] {
    editor()->Cancel();
  };
}

}  // namespace vestrant
