#pragma once
// The composition root of the core: it holds the services every feature
// shares (AppServices) and assembles the features, each of which wires
// itself and describes its own controls (src/app/<feature>/). A front end
// creates it once its window exists and forwards clicks, keys and timer
// ticks to the description's events.
#include <memory>
#include <vector>

#include "app/app_services.h"
#include "app/frame/shell.h"
#include "base/box_watch.h"
#include "base/guarded_poster.h"
#include "base/window_spec.h"

namespace vestrant {

class FrameFeature;
class ConsoleFeature;
class ToolsFeature;
class BackupFeature;
class TasksFeature;
class WatchdogsFeature;
class PlayersFeature;
class PropertiesFeature;
class ResourcesFeature;
class MailFeature;
class SettingsFeature;
class DownloadsFeature;
class StatusFeature;

class Application final : public AppServices {
 public:
  Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock);
  // However the program goes, a server that still runs is first asked to
  // stop and given the exit's time to save; it is never ended here.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The main window's "created" event.
  void OnCreated();

  // The window: every feature's controls and every timer. With `app` null the
  // events are bound to nothing that can run (for the test fake, which only
  // needs the names and initial states) and no timer is listed.
  static WindowSpec Describe(Application* app);

  // The services.
  const RunDir& Dir() const override { return run_dir_; }
  Ui& GetUi() override { return ui_; }
  Poster& GetPoster() override { return poster_; }
  Clock& GetClock() override { return clock_; }
  Settings& GetSettings() override { return settings_; }
  PageControl& Pages() override { return pages_; }
  Shell& GetShell() override { return shell_; }
  TimerRegistry& Timers() override { return timers_; }
  SharedTimers Shared() override;
  TimerGroup& ServerActing() override { return server_acting_; }
  ConsoleFeature& Server() override { return *console_; }
  bool BoxOpen() const { return box_watch_.BoxOpen(); }

  // The features, for the front ends' and the tests' direct calls.
  ToolsFeature& Tools() { return *tools_; }
  BackupFeature& Backup() { return *backup_; }
  TasksFeature& Tasks() { return *tasks_; }
  WatchdogsFeature& Watchdog() { return *watchdogs_; }
  PlayersFeature& Players() { return *players_; }
  PropertiesFeature& Properties() { return *properties_; }
  ResourcesFeature& Resources() { return *resources_; }
  MailFeature& Mail() { return *mail_; }
  SettingsFeature& Config() { return *settings_part_; }
  DownloadsFeature& Downloads() { return *downloads_; }
  StatusFeature& Status() { return *status_; }

  // "服务器重启时钟" checks once a second.
  static constexpr int kRestartOncePeriodMs = 1000;

 private:
  RunDir run_dir_;
  BoxWatchUi box_watch_;
  Ui& ui_;
  Poster& poster_;
  Clock& clock_;
  // Before every timer: they join it when they are made.
  TimerRegistry timers_;
  TimerGroup server_acting_;
  PageControl pages_;
  Settings settings_;
  Shell shell_;
  // Shared by several features; each period is that of the rule the timer runs.
  TickTimer restart_once_;
  TickTimer player_list_timer_;
  TickTimer crash_watchdog_timer_;
  TickTimer memory_alarm_timer_;
  // Revoked when the object goes: what it posted is dropped.
  GuardedPoster guarded_{poster_};
  // In the order they are made, each after those it names; they go in the
  // reverse order.
  std::unique_ptr<FrameFeature> frame_;
  std::unique_ptr<ConsoleFeature> console_;
  std::unique_ptr<ToolsFeature> tools_;
  // Waits for a running backup before the server control goes.
  std::unique_ptr<BackupFeature> backup_;
  std::unique_ptr<TasksFeature> tasks_;
  std::unique_ptr<WatchdogsFeature> watchdogs_;
  std::unique_ptr<PlayersFeature> players_;
  std::unique_ptr<PropertiesFeature> properties_;
  std::unique_ptr<ResourcesFeature> resources_;
  std::unique_ptr<MailFeature> mail_;
  // Last, so the start-up's worker threads end before anything they post to goes.
  std::unique_ptr<SettingsFeature> settings_part_;
  // Last: its download posts to the rest, and ends before it goes.
  std::unique_ptr<DownloadsFeature> downloads_;
  std::unique_ptr<StatusFeature> status_;
};

}  // namespace vestrant
