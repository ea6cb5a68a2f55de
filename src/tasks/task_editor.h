#pragma once
// Rules of the new-task page: the number proposal, the captions that follow
// the selections, and the save into the task file.
#include <string_view>

#include "base/page_control.h"
#include "base/ui.h"
#include "tasks/task_list.h"
#include "tasks/task_store.h"

namespace vestrant {

namespace tasks {
inline constexpr ControlId kNameBox{"任务名字"};
inline constexpr ControlId kFunctionBox{"任务功能"};
inline constexpr ControlId kCommandBox{"任务命令"};
inline constexpr ControlId kCommandLabel{"BT34"};
inline constexpr ControlId kKindBox{"任务属性"};
inline constexpr ControlId kTimeGroup{"T1"};
inline constexpr ControlId kTimeBefore{"T1前标签"};
inline constexpr ControlId kTimeAfter{"T1后标签"};
inline constexpr ControlId kTimeBox{"计划任务时间"};
inline constexpr ControlId kRemarkBox{"任务备注"};
// A task at a time of day: its weekdays ("每周定时") and the "提前提醒"
// minutes of a stop or restart.
inline constexpr ControlId kDayBoxes[] = {ControlId{"定时周一"}, ControlId{"定时周二"}, ControlId{"定时周三"},
                                          ControlId{"定时周四"}, ControlId{"定时周五"}, ControlId{"定时周六"},
                                          ControlId{"定时周日"}};
inline constexpr std::string_view kDayBoxTexts[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
inline constexpr ControlId kWarnLabel{"提前提醒标签"};
inline constexpr ControlId kWarnBox{"提前提醒"};
inline constexpr ControlId kWarnAfter{"提前提醒后标签"};
inline constexpr ControlId kSaveButton{"按钮19"};
inline constexpr ControlId kCancelButton{"按钮20"};

inline constexpr std::string_view kFunctionItems[] = {"发送指令", "开启服务器", "关闭服务器", "重启服务器", "备份世界"};
inline constexpr std::string_view kKindItems[] = {"一次性任务", "周期循环任务", "每天定时", "每周定时"};

struct KindCaptions {
  std::string_view group, before, after;
};
inline constexpr KindCaptions kOneTimeCaptions = {"一次性任务时间设置", "本任务将于", "分钟后执行一次并只会执行一次。"};
inline constexpr KindCaptions kPeriodicCaptions = {"周期性任务时间设置", "任务将每隔",
                                                   "分钟  执行一次并周期性循环执行。"};
inline constexpr KindCaptions kDailyCaptions = {"每天定时任务时间设置", "每天", "执行（24 小时制的时刻，如 04:00）。"};
inline constexpr KindCaptions kWeeklyCaptions = {"每周定时任务时间设置", "选中的日子",
                                                 "执行（24 小时制的时刻，如 04:00）。"};
inline constexpr std::string_view kWarnLabelText = "提前提醒：";
inline constexpr std::string_view kWarnAfterText = "分钟前（如 10,5,1，向玩家发送提醒，可不填）";
inline constexpr std::string_view kNoWeekdayText = "每周定时任务请至少选择一天。";

inline constexpr std::string_view kDuplicateNumberText = "十分抱歉，您的任务序号是重复的，请重新设置。";
inline constexpr std::string_view kMultiLineText = "命令、时间和备注都只能是一行文字，请去掉其中的换行后再保存。";
inline constexpr std::string_view kSaveFailedText =
    "保存失败！无法写入计划任务文件 MCtime.cfg，任务没有保存。请检查磁盘空间和文件权限。";
inline constexpr std::string_view kSavedNotice = "保存完毕。";
}  // namespace tasks

class TaskEditor {
 public:
  TaskEditor(TaskStore& store, TaskList& list, Ui& ui, PageControl& pages);

  // "新建计划任务": page 9 with the number above the largest valid one in use
  // proposed (the smallest free one when that is the greatest allowed).
  void OpenNew();
  // "新增任务" of the list menu: page 9 as it is.
  void OpenBlank();
  void OnFunctionChanged(int index);
  void OnKindChanged(int index);
  // "取消": back to the list.
  void Cancel();
  // "确定": the number (1 to 999999999, not listed) and the minutes (1 to
  // 525600 for a periodic task, 0 to 525600 for a one-time one) are checked,
  // full-width digits read as digits, and the task is stored with both as
  // plain numbers in one write of the file. A task at a time of day stores
  // its time, weekdays and warnings instead (see tasks::kNeverDueMinutes).
  // Whether the task was stored.
  bool Save();

 private:
  // The warnings' row shows for a stop or restart at a time of day.
  void ShowWarnings();

  TaskStore& store_;
  TaskList& list_;
  Ui& ui_;
  PageControl& pages_;
};

}  // namespace vestrant
