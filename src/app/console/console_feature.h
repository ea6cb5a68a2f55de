#pragma once
// Console and server control: the console page, and the launch, stop and
// kill routines every caller goes through (the buttons, the watchdogs, the
// tasks, the start-up). The other features reach it as AppServices::Server().
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/app_services.h"
#include "app/description_builder.h"
#include "server/console_process.h"
#include "server/console_text.h"
#include "server/eula.h"
#include "server/server_control.h"

namespace vestrant {

class WorldBackup;

// Where the player panel's controls sit among the console page's: after the
// console, before the command row.
inline constexpr std::string_view kPlayerPanelPlace = "玩家面板";

class ConsoleFeature {
 public:
  explicit ConsoleFeature(AppServices& app);
  ConsoleFeature(const ConsoleFeature&) = delete;
  ConsoleFeature& operator=(const ConsoleFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, ConsoleFeature* self);

  // The launch routine: refused once the exit has begun; while a backup
  // archives the world of a stopped server it waits for the backup. Unless
  // the user asked for it, a refusal is said in the notice, never in a box.
  // `keep_console`: as ServerControl::Launch.
  void Launch(LaunchOrigin origin = LaunchOrigin::kAutomatic, bool keep_console = false);
  // Whether a launch has to wait for a running backup; if so `then` runs
  // once it has ended (the console says both). One launch waits at a time:
  // while it does, a further request joins it and its `then` is dropped.
  bool LaunchWaits(std::function<void()> then);
  // Something else a launch waits for (the start-up's search for Java):
  // `waits(then)` says whether it has to, and if so runs `then` once it may.
  void SetLaunchGate(std::function<bool(std::function<void()>)> waits) { launch_gate_ = std::move(waits); }
  // "开服": a launch the user asked for; what watches the launches hears of it first.
  void LaunchAsked();
  void OnLaunchAsked(std::function<void()> fn) { on_launch_asked_.push_back(std::move(fn)); }
  // After every launch routine, whether the server started or not.
  void OnLaunched(std::function<void()> fn) { on_launched_.push_back(std::move(fn)); }
  // "关服" and the stop of the stop and restart tasks: after a running backup.
  void Stop();
  // Whether a "stop" (of 关服, the memory alarm, a command) waits for a backup to end.
  bool StopWaiting() const { return stop_waiting_ != StopWait::kNone; }
  // "强关": as ServerControl::ForceKill; a server it ended is not launched
  // again by the restart-once timer either.
  void ForceKill();
  // One command line. A "stop" waits for a running backup, as 关服 does:
  // the server must not end with saving turned off.
  bool Send(std::string_view text);
  // "发送", and Enter in the command box.
  void SendFromCommandBox();
  bool Running() { return process_.IsRunning(); }
  // A line for the console "信息EX".
  void Append(std::string_view text) { text_.Append(text); }

  // The backup the launch, the stop and the exit wait for.
  void WaitFor(WorldBackup& backup) { backup_ = &backup; }
  // However the program goes, a server that still runs is first asked to
  // stop and given the exit's time to save; it is never ended here.
  void StopForExit();

  ServerControl& Control() { return *control_; }
  ConsoleProcess& Process() { return process_; }
  ConsoleText& Text() { return text_; }
  // The question after a server stopped for an EULA not agreed to.
  EulaPrompt& Eula() { return *eula_; }

 private:
  bool BackupRunning() const;
  // How a stop that waits for the backup goes once it may: the whole 关服,
  // or the command only.
  enum class StopWait { kNone, kCommand, kStop };
  // Whether the stop has to wait; if so it runs once the backup has ended.
  bool StopWaits(StopWait how);

  AppServices& app_;
  ConsoleProcess process_;
  ConsoleText text_;
  std::unique_ptr<ServerControl> control_;
  std::unique_ptr<EulaPrompt> eula_;
  WorldBackup* backup_ = nullptr;
  std::vector<std::function<void()>> on_launch_asked_;
  std::vector<std::function<void()>> on_launched_;
  bool exiting_ = false;
  // The launch that waits for the backup; a 关服 meanwhile drops it.
  std::function<void()> waiting_launch_;
  std::function<bool(std::function<void()>)> launch_gate_;
  bool gate_waiting_ = false;
  bool GateWaits(LaunchOrigin origin, bool keep_console);
  StopWait stop_waiting_ = StopWait::kNone;
};

}  // namespace vestrant
