#include "server/watchdogs.h"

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
    hooks_.launch();
  });
}

void Watchdogs::CrashTick() {
  if (hooks_.is_running() || relaunch_delay_.Running()) return;
  relaunch_delay_.Start();
}

void Watchdogs::OnCrashRestartToggled(bool on) {
  settings_.Guard().crash_restart = on;
  if (on) {
    settings_.WriteSetting(cfg::kMain, cfg::kCrashRestart, cfg::kOn);
    return;
  }
  settings_.WriteSetting(cfg::kMain, cfg::kCrashRestart, cfg::kOff);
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
  hooks_.send("stop");
  if (guard.alarm_restarts) restart_once_.Start();
}

void Watchdogs::OnMemoryAlarmToggled(bool on) {
  GuardState& guard = settings_.Guard();
  guard.memory_alarm = on;
  if (on) {
    settings_.WriteSetting(cfg::kMemory, cfg::kAlarmAction, guard.alarm_restarts ? "ResServer" : "NORes");
    // A threshold with a line break cannot be stored; the alarm still runs on what is shown.
    settings_.WriteSetting(cfg::kMemory, cfg::kAlarmThreshold, guard.alarm_threshold);
    settings_.WriteSetting(cfg::kMemory, cfg::kAlarmOn, cfg::kOn);
    alarm_.Start();
    return;
  }
  settings_.WriteSetting(cfg::kMemory, cfg::kAlarmOn, cfg::kOff);
  alarm_.Stop();
}

}  // namespace vestrant
