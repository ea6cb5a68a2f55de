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
#include "base/style.h"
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

inline constexpr Rgb kHoverColour = style::kNavHover;
inline constexpr Rgb kCurrentColour = style::kNavCurrent;
inline constexpr Rgb kNormalColour = style::kNavNormal;

class Shell {
 public:
  using SendCommand = std::function<void(std::string_view)>;
  Shell(Ui& ui, PageControl& pages, Clock& clock, TimerRegistry& timers, SendCommand send_command);

  // What the exit asks of the rest of the program; any may be empty.
  struct ExitHooks {
    // From now on nothing launches the server or acts on it by itself.
    std::function<void()> begin;
    std::function<bool()> server_running;
    // A world backup still writing: the server is stopped only after it.
    std::function<bool()> backup_running;
    // Ends the manager's own server at once.
    std::function<void()> end_server;
    // Ends the running backup early (saving turned back on), for an exit
    // that will not wait for it.
    std::function<void()> cancel_backup = nullptr;
  };
  void SetExitHooks(ExitHooks hooks) { exit_hooks_ = std::move(hooks); }

  TickTimer& FadeTimer() { return fade_timer_; }
  // Looks, while the exit waits, whether the server has ended.
  TickTimer& ExitWaitTimer() { return exit_wait_timer_; }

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
  // A request to quit that does not come from the window (the system's, or
  // the toolkit's): the same exit, without the question.
  void OnQuitRequest();
  void ExitWaitTick();
  // The exit has begun / the process has been ended by it.
  bool Exiting() const { return exiting_; }
  bool Ended() const { return ended_; }

  // The longest wait for the server at the exit, and how often it is looked at.
  static constexpr int kExitWaitMs = 60000;
  static constexpr int kExitPollMs = 200;

  bool IsCurrent(ControlId label) const;
  bool HighlightShowing() const { return highlight_showing_; }

 private:
  void ClearHover(bool force);
  void FadeOut();
  bool ConfirmExit(const char* text);
  // Waits for a running world backup, sends `stops` times "stop", waits for
  // the server (at most kExitWaitMs) without blocking the window, then leaves.
  void Exit(int stops);
  void SendStopsAndWait();
  void ShowWaitNotice(const char* what, std::int64_t waited_ms, const char* then = "");
  // Asked again to close while the exit waits for a backup: whether to stop waiting.
  void OfferToStopWaiting();
  void Leave();
  int IndexOf(ControlId label) const;

  Ui& ui_;
  PageControl& pages_;
  Clock& clock_;
  SendCommand send_command_;
  TickTimer fade_timer_;
  TickTimer exit_wait_timer_;
  ExitHooks exit_hooks_;
  bool exiting_ = false;
  bool ended_ = false;
  bool waiting_for_backup_ = false;
  bool asking_to_stop_waiting_ = false;
  int pending_stops_ = 0;
  std::int64_t exit_wait_started_ = 0;
  std::int64_t shown_seconds_ = -1;
  int fade_level_ = 0;
  std::array<bool, kNavLabels.size()> current_{};
  bool highlight_showing_ = false;
  std::array<std::function<void()>, kNavLabels.size()> work_before_;
  std::array<std::function<void()>, kNavLabels.size()> work_after_;
};

}  // namespace vestrant
