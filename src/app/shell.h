#pragma once
// The main window's own rules: fade-in, hover and current-page colours of the
// navigation labels, page switching and the two ways of leaving the program.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/tick_timer.h"
#include "base/ui.h"

namespace vestrant {

struct NavLabel {
  std::string_view name;
  int page;  // page of the tab control "主要"
};

// In the order the hover-clear routine visits them.
inline constexpr std::array<NavLabel, 8> kNavLabels = {{
    {"首页", 0},
    {"文件配置", 2},
    {"控制台", 1},
    {"系统设置", 3},
    {"资源下载", 4},
    {"意见反馈", 5},
    {"操作控制", 6},
    {"计划任务z", 7},
}};

inline constexpr Rgb kHoverColour{70, 180, 230};
inline constexpr Rgb kCurrentColour{2, 158, 229};
inline constexpr Rgb kNormalColour{255, 255, 255};

inline constexpr std::string_view kTabs = "主要";

class Shell {
 public:
  using SendCommand = std::function<void(std::string_view)>;
  Shell(Ui& ui, Clock& clock, SendCommand send_command);

  TickTimer& FadeTimer() { return fade_timer_; }

  // First window steps of the created event: invisible, "首页" current,
  // window disabled.
  void BeginCreated();
  // Last step: the fade-in timer.
  void StartFadeIn();
  // The auto-start path: enabled and opaque at once.
  void ShowAtOnce();
  void FadeTick();

  void OnNavHover(std::string_view label);
  // Mouse over the window's own surface, its title or its background.
  void OnSurfaceMouseMove() { ClearHover(false); }
  // Work a label does on click besides switching the page: `before` runs
  // first, `after` once the label is marked current, before the switch.
  void SetNavWork(std::string_view label, std::function<void()> before, std::function<void()> after);
  void OnNavClick(std::string_view label);

  // The close control "透明标签1".
  void OnCloseControl();
  // The window's close query; the answer is always "no": a confirmed exit
  // ends the process inside.
  bool OnCloseQuery();

  int FadeLevel() const { return fade_level_; }
  bool IsCurrent(std::string_view label) const;
  bool HighlightShowing() const { return highlight_showing_; }

 private:
  void ClearHover(bool force);
  void FadeOut();
  int IndexOf(std::string_view label) const;

  Ui& ui_;
  Clock& clock_;
  SendCommand send_command_;
  TickTimer fade_timer_{"特效时钟"};
  int fade_level_ = 0;
  std::array<bool, kNavLabels.size()> current_{};
  bool highlight_showing_ = false;
  std::array<std::function<void()>, kNavLabels.size()> work_before_;
  std::array<std::function<void()>, kNavLabels.size()> work_after_;
};

}  // namespace vestrant
