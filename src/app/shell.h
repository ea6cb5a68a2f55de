#pragma once
// The main window's own rules: fade-in, hover and current-page colours of the
// navigation labels, page switching and the two ways of leaving the program.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/tick_timer.h"
#include "base/page_control.h"
#include "base/ui.h"

namespace vestrant {

struct NavLabel {
  ControlId id;
  std::string_view caption;
  int page;  // page of the page control "主要"
  int top;   // place in the column of labels
};

// In the order the hover-clear routine visits them.
inline constexpr std::array<NavLabel, 8> kNavLabels = {{
    {ControlId{"首页"}, "首页", 0, 47},
    {ControlId{"文件配置"}, "文件配置", 2, 163},
    {ControlId{"控制台"}, "控制台", 1, 86},
    {ControlId{"系统设置"}, "系统设置", 3, 203},
    {ControlId{"资源下载"}, "资源下载", 4, 243},
    {ControlId{"意见反馈"}, "意见反馈", 5, 321},
    {ControlId{"操作控制"}, "监控控制", 6, 126},
    {ControlId{"计划任务z"}, "计划任务", 7, 283},
}};
inline constexpr ControlId kNavHome = kNavLabels[0].id;
inline constexpr ControlId kNavProperties = kNavLabels[1].id;
inline constexpr ControlId kNavConsole = kNavLabels[2].id;
inline constexpr ControlId kNavMonitor = kNavLabels[6].id;
inline constexpr ControlId kNavTasks = kNavLabels[7].id;

// The main window's own surfaces.
inline constexpr ControlId kTitleBar{"标题001"};
inline constexpr ControlId kCloseControl{"透明标签1"};
inline constexpr ControlId kBackground{"背景标签"};
inline constexpr ControlId kSideBar{"sideBar"};

inline constexpr Rgb kHoverColour{70, 180, 230};
inline constexpr Rgb kCurrentColour{2, 158, 229};
inline constexpr Rgb kNormalColour{255, 255, 255};


class Shell {
 public:
  using SendCommand = std::function<void(std::string_view)>;
  Shell(Ui& ui, PageControl& pages, Clock& clock, TimerRegistry& timers, SendCommand send_command);

  TickTimer& FadeTimer() { return fade_timer_; }

  // First window steps of the created event: invisible, "首页" current,
  // window disabled.
  void BeginCreated();
  // Last step: the fade-in timer.
  void StartFadeIn();
  // The auto-start path: enabled and opaque at once.
  void ShowAtOnce();
  void FadeTick();

  void OnNavHover(ControlId label);
  // Mouse over the window's own surface, its title or its background.
  void OnSurfaceMouseMove() { ClearHover(false); }
  // Work a label does on click besides switching the page: `before` runs
  // first, `after` once the label is marked current, before the switch.
  void SetNavWork(ControlId label, std::function<void()> before, std::function<void()> after);
  void OnNavClick(ControlId label);

  // The close control "透明标签1".
  void OnCloseControl();
  // The window's close query; the answer is always "no": a confirmed exit
  // ends the process inside.
  bool OnCloseQuery();

  int FadeLevel() const { return fade_level_; }
  bool IsCurrent(ControlId label) const;
  bool HighlightShowing() const { return highlight_showing_; }

 private:
  void ClearHover(bool force);
  void FadeOut();
  // The two exits differ only in these.
  struct ExitOrder {
    bool hide_first;  // hidden before the stops are sent, or after
    int stops;        // how many "stop" lines
    int wait_ms;      // the fixed wait before the process ends
  };
  bool ConfirmExit(const char* text);
  void Exit(ExitOrder order);
  int IndexOf(ControlId label) const;

  Ui& ui_;
  PageControl& pages_;
  Clock& clock_;
  SendCommand send_command_;
  TickTimer fade_timer_;
  int fade_level_ = 0;
  std::array<bool, kNavLabels.size()> current_{};
  bool highlight_showing_ = false;
  std::array<std::function<void()>, kNavLabels.size()> work_before_;
  std::array<std::function<void()>, kNavLabels.size()> work_after_;
};

}  // namespace vestrant
