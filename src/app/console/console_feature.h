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

  // The launch routine: refused while a backup archives the world of a
  // stopped server, and once the exit has begun.
  // `keep_console`: as ServerControl::Launch.
  void Launch(bool keep_console = false);
  // "开服": a launch the user asked for; what watches the launches hears of it first.
  void LaunchAsked();
  void OnLaunchAsked(std::function<void()> fn) { on_launch_asked_.push_back(std::move(fn)); }
  // "关服" and the stop of the stop and restart tasks: after a running backup.
  void Stop();
  // "强关": as ServerControl::ForceKill; a server it ended is not launched
  // again by the restart-once timer either.
  void ForceKill();
  bool Send(std::string_view text) { return control_->Send(text); }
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

  AppServices& app_;
  ConsoleProcess process_;
  ConsoleText text_;
  std::unique_ptr<ServerControl> control_;
  std::unique_ptr<EulaPrompt> eula_;
  WorldBackup* backup_ = nullptr;
  std::vector<std::function<void()>> on_launch_asked_;
  bool exiting_ = false;
};

}  // namespace vestrant
