#include "server/watchdogs.h"

#include <algorithm>
#include <utility>

#include "base/bytes.h"
#include "config/settings_controls.h"

namespace vestrant {

Watchdogs::Watchdogs(Ui& ui, Settings& settings, TimerRegistry& timers, TickTimer& crash, TickTimer& alarm,
                     TickTimer& restart_once, Hooks hooks)
    : ui_(ui),
      settings_(settings),
      crash_(crash),
      alarm_(alarm),
      restart_once_(restart_once),
      hooks_(std::move(hooks)),
      relaunch_delay_(timers, "重启机制延时", kRelaunchWaitMs) {
  crash_.SetHandler([this] { CrashTick(); });
  alarm_.SetHandler([this] { MemoryAlarmTick(); });
  relaunch_delay_.SetHandler([this] {
    relaunch_delay_.Stop();
    // The watchdog may have been switched off, or the server started, meanwhile.
    if (!crash_.Running() || hooks_.is_running()) return;
    AutomaticLaunch();
  });
}

int Watchdogs::LaunchLimit() const {
  const std::string text = settings_.Read(setting::kLaunchLimit);
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    return kDefaultLaunchLimit;
  }
  return static_cast<int>(ToInt(text));
}

std::string Watchdogs::PausedText(int limit) {
  return "自动重启已暂停：服务器10分钟内连续崩溃" + std::to_string(limit) + "次";
}

bool Watchdogs::AutomaticLaunch() {
  if (paused_) return false;
  // Not counted while it waits: a launch that never happened is no crash.
  if (hooks_.launch_waits && hooks_.launch_waits([this] {
        if (!hooks_.is_running()) AutomaticLaunch();
      })) {
    return false;
  }
  const int limit = LaunchLimit();
  const std::int64_t now = hooks_.now_ms ? hooks_.now_ms() : 0;
  while (!launches_.empty() && now - launches_.front() >= kGuardWindowMs) launches_.pop_front();
  if (limit > 0 && launches_.size() >= static_cast<std::size_t>(limit)) {
    // A server that dies at every start is not loaded again all night.
    paused_ = true;
    crash_.Stop();
    relaunch_delay_.Stop();
    restart_once_.Stop();
    const std::string text = PausedText(limit);
    ui_.SetText(settings_ui::kCrashRestartRunning, text);
    ui_.SetVisible(settings_ui::kCrashRestartRunning, true);
    if (hooks_.append_console) {
      hooks_.append_console("\r\n[开服器信息] " + text +
                            "。服务器每次启动后都很快停止，可能是插件、服务端或java设置有误；"
                            "请查看上面的输出并修正后手动开服。\r\n");
    }
    ui_.ShowNotice(text);
    return false;
  }
  launches_.push_back(now);
  hooks_.launch();
  return true;
}

void Watchdogs::ResetCrashGuard() {
  launches_.clear();
  if (!paused_) return;
  paused_ = false;
  ui_.SetText(settings_ui::kCrashRestartRunning, std::string(settings_ui::kCrashRestartRunningCaption));
  ui_.SetVisible(settings_ui::kCrashRestartRunning, settings_.Guard().crash_restart && crash_.Running());
}

int Watchdogs::OnUnexpectedEnd() {
  if (paused_ || !crash_.Running()) return -1;
  if (!relaunch_delay_.Running()) relaunch_delay_.Start();
  const int limit = LaunchLimit();
  const std::int64_t now = hooks_.now_ms ? hooks_.now_ms() : 0;
  const auto recent =
      std::count_if(launches_.begin(), launches_.end(), [now](std::int64_t at) { return now - at < kGuardWindowMs; });
  // That relaunch pauses the guard instead, and says so then.
  if (limit > 0 && recent >= limit) return -1;
  return kRelaunchWaitMs / 1000;
}

void Watchdogs::CrashTick() {
  if (paused_ || hooks_.is_running() || relaunch_delay_.Running()) return;
  relaunch_delay_.Start();
}

void Watchdogs::OnCrashRestartToggled(bool on) {
  settings_.Guard().crash_restart = on;
  const bool was_paused = paused_;
  ResetCrashGuard();
  if (on) {
    settings_.Write(setting::kCrashRestart, cfg::kOn);
    // Checked again after the guard paused it, or after it was unchecked
    // while it watched (or while the server runs): it watches again at
    // once, not from the next launch.
    if (was_paused || std::exchange(resume_on_check_, false) || hooks_.is_running()) {
      crash_.Start();
      ui_.SetVisible(settings_ui::kCrashRestartRunning, true);
    }
    return;
  }
  resume_on_check_ = was_paused || crash_.Running();
  settings_.Write(setting::kCrashRestart, cfg::kOff);
  crash_.Stop();
  relaunch_delay_.Stop();
  ui_.SetVisible(settings_ui::kCrashRestartRunning, false);
}

void Watchdogs::MemoryAlarmTick() {
  const GuardState& guard = settings_.Guard();
  if (!guard.memory_alarm) return;
  const long long free_mb = hooks_.free_memory_mb();
  if (free_mb < 0) return;  // the figure could not be had: no reason to stop anything
  const long long threshold = ToInt(guard.alarm_threshold);
  if (free_mb >= threshold) return;
  // One "stop" to a running server: again and again it would only pile up
  // in its input while it saves.
  if (!hooks_.is_running() || (hooks_.stop_pending && hooks_.stop_pending())) return;
  hooks_.send("stop");
  if (guard.alarm_restarts) restart_once_.Start();
}

void Watchdogs::OnMemoryAlarmToggled(bool on) {
  GuardState& guard = settings_.Guard();
  guard.memory_alarm = on;
  if (on) {
    settings_.Write(setting::kAlarmAction, guard.alarm_restarts ? cfg::kAlarmRestarts : cfg::kAlarmStops);
    // A threshold with a line break cannot be stored; the alarm still runs on what is shown.
    settings_.Write(setting::kAlarmThreshold, guard.alarm_threshold);
    settings_.Write(setting::kAlarmOn, cfg::kOn);
    alarm_.Start();
    return;
  }
  settings_.Write(setting::kAlarmOn, cfg::kOff);
  alarm_.Stop();
}

}  // namespace vestrant
