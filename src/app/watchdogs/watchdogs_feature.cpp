#include "app/watchdogs/watchdogs_feature.h"

#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "config/settings_controls.h"
#include "platform/memory.h"

namespace vestrant {

namespace {
constexpr ControlId kGuardGroup{"守护机制组"};
}  // namespace

WatchdogsFeature::WatchdogsFeature(AppServices& app)
    : watchdogs_(
          app.GetUi(), app.GetSettings(), app.Timers(), app.Shared().crash_watchdog, app.Shared().memory_alarm,
          app.Shared().restart_once,
          Watchdogs::Hooks{
              .is_running = [&app] { return app.Server().Running(); },
              // A relaunch keeps the console: the last run's lines are the evidence.
              .launch = [&app] { app.Server().Launch(LaunchOrigin::kAutomatic, true); },
              .send = [&app](std::string_view t) { app.Server().Send(t); },
              .free_memory_mb = [] { return platform::FreePhysicalMemoryMb(); },
              .stop_pending = [&app] { return app.Server().Control().StopPending() || app.Server().StopWaiting(); },
              .append_console = [&app](std::string_view t) { app.Server().Append(t); },
              .now_ms = [&app] { return app.GetClock().NowMs(); },
              .launch_waits =
                  [&app](std::function<void()> then) { return app.Server().LaunchWaits(std::move(then)); }}) {
  // Acts on the server by itself, as the shared timers do.
  app.ServerActing().Add(watchdogs_.RelaunchDelay());
  TickTimer& restart_once = app.Shared().restart_once;
  restart_once.SetHandler([this, &app, &restart_once] {
    if (app.Server().Running()) return;
    // Stopped first: a refused launch's box must not see this timer fire again.
    restart_once.Stop();
    watchdogs_.AutomaticLaunch();
  });
  // A launch the user asked for starts the crash-loop count again.
  app.Server().OnLaunchAsked([this] { watchdogs_.ResetCrashGuard(); });
  app.Server().Control().OnUnexpectedEnd([this] { return watchdogs_.OnUnexpectedEnd(); });
}

void WatchdogsFeature::Describe(DescriptionBuilder& b, WatchdogsFeature* self) {
  using K = ControlKind;
  namespace s = settings_ui;
  auto guard = [self] { return &self->watchdogs_; };

  b.In(kSettingsPage);
  b.Add(K::kGroup, kGuardGroup, kSettingsPage, {8, 224, 782, 196}, "守护机制");
  b.Add(K::kCheckBox, s::kCrashRestart, kGuardGroup, {12, 24, 200, 24}, "开启自动重启机制").on.checked =
      [guard](bool on) { guard()->OnCrashRestartToggled(on); };
  ControlSpec& running = b.Add(K::kLabel, s::kCrashRestartRunning, kGuardGroup, {220, 24, 300, 24},
                               std::string(s::kCrashRestartRunningCaption));
  running.role = StyleRole::kRunning;
  running.visible = false;

  b.Add(K::kCheckBox, s::kMemoryAlarm, kGuardGroup, {12, 60, 200, 24}, "开启内存警报机制").on.checked =
      [guard](bool on) { guard()->OnMemoryAlarmToggled(on); };
  b.Caption(kGuardGroup, {220, 60, 120, 24}, "可用内存低于(MB)：");
  b.Add(K::kEdit, s::kAlarmThreshold, kGuardGroup, {340, 60, 90, 26}, std::string(setting::kAlarmThreshold.fallback))
      .on.edited = [guard](const std::string& text) { guard()->OnThresholdEdited(text); };
  b.Caption(kGuardGroup, {436, 60, 30, 24}, "时：");
  ControlSpec& action = b.Add(K::kComboBox, s::kAlarmAction, kGuardGroup, {470, 60, 140, 26});
  action.items = {"重启服务器", "关闭服务器"};
  action.on.select = [guard](int index) { guard()->OnAlarmActionChosen(index); };

  ControlSpec& hint = b.Caption(kGuardGroup, {12, 100, 760, 48},
                                "提示：开启自动重启机制后，内存警报选择“关闭服务器”即可，"
                                "自动重启机制会自动重新启动服务器。");
  hint.role = StyleRole::kHint;
  hint.word_wrap = true;
}

}  // namespace vestrant
