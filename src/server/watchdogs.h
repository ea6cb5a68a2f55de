#pragma once
// The timers that keep the server alive without the user: the crash watchdog
// and the memory alarm (the restart-once timer is the application's: the
// scheduler's restart tasks share it), and the guard that stops them from
// relaunching a server that dies at every start.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "base/tick_timer.h"
#include "base/ui.h"
#include "config/settings.h"

namespace vestrant {

class Watchdogs {
 public:
  struct Hooks {
    std::function<bool()> is_running;
    std::function<void()> launch;
    std::function<void(std::string_view)> send;
    // Free physical memory in whole megabytes.
    std::function<long long()> free_memory_mb;
    // Whether "stop" has been sent to the running server already.
    std::function<bool()> stop_pending = nullptr;
    // A line for the console "信息EX".
    std::function<void(std::string_view)> append_console = nullptr;
    // Milliseconds on a monotonic scale, for the guard's window.
    std::function<std::int64_t()> now_ms = nullptr;
    // Whether a launch has to wait (a world backup runs); if so `then` runs
    // once it may. The guard counts the launch only when it happens.
    std::function<bool(std::function<void()> then)> launch_waits = nullptr;
  };

  // `crash` is "重启机制时钟" (period kCrashPeriodMs), `alarm` "内存警报时钟"
  // (kAlarmPeriodMs), `restart_once` "服务器重启时钟"; this object owns the
  // wait before a relaunch, which joins `timers`.
  Watchdogs(Ui& ui, Settings& settings, TimerRegistry& timers, TickTimer& crash, TickTimer& alarm,
            TickTimer& restart_once, Hooks hooks);

  // The crash watchdog's tick: a server that is gone is launched again after
  // a wait that leaves the window usable.
  void CrashTick();
  TickTimer& RelaunchDelay() { return relaunch_delay_; }
  // A server ended that nobody asked to stop: while the watchdog is armed the
  // wait before its relaunch begins now. The seconds until it, or -1 when
  // none will come (the watchdog is off, or the guard will refuse it).
  int OnUnexpectedEnd();
  // "重启机制" clicked: its new state.
  void OnCrashRestartToggled(bool on);

  // A launch nobody asked for (the crash watchdog's, the restart-once
  // timer's): counted, and refused once kLaunchLimit of them fell within
  // kGuardWindowMs; then automatic relaunching pauses until the count is
  // reset. One that has to wait is asked for again once it may. Whether it
  // launched.
  bool AutomaticLaunch();
  // A manual "开服": the count starts again.
  void ResetCrashGuard();
  bool CrashGuardPaused() const { return paused_; }
  // "ResLimit" of the settings; kDefaultLaunchLimit when missing or not a
  // number, 0 for no limit.
  int LaunchLimit() const;
  // What the console, the notice and "自动崩溃启动" say once it pauses.
  static std::string PausedText(int limit);

  void MemoryAlarmTick();
  // "内存警报" clicked: its new state.
  void OnMemoryAlarmToggled(bool on);
  // "警报抵制内存" edited and "内存警报组合K" chosen by the user.
  void OnThresholdEdited(const std::string& text) { settings_.Guard().alarm_threshold = text; }
  void OnAlarmActionChosen(int index) { settings_.Guard().alarm_restarts = index == 0; }

  static constexpr int kCrashPeriodMs = 3000;
  static constexpr int kRelaunchWaitMs = 3000;
  static constexpr int kAlarmPeriodMs = 1000;
  static constexpr int kDefaultLaunchLimit = 5;
  static constexpr std::int64_t kGuardWindowMs = 10 * 60 * 1000;

 private:
  Ui& ui_;
  Settings& settings_;
  TickTimer& crash_;
  TickTimer& alarm_;
  TickTimer& restart_once_;
  Hooks hooks_;
  TickTimer relaunch_delay_;
  std::deque<std::int64_t> launches_;  // when the automatic launches within the window were
  bool paused_ = false;
  // Unchecked while it watched or was paused: checking it again resumes it.
  bool resume_on_check_ = false;
};

}  // namespace vestrant
