#pragma once
// The composition root of the core: one object that owns every piece of the
// manager's state and wires the subsystems together. A front end creates it
// once its window exists and forwards clicks, keys and timer ticks to it.
#include <atomic>
#include <memory>
#include <vector>

#include "app/shell.h"
#include "base/box_watch.h"
#include "base/clock.h"
#include "base/guarded_poster.h"
#include "base/page_control.h"
#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "config/settings.h"
#include "config/settings_page.h"
#include "config/startup.h"
#include "extras/feedback_mail.h"
#include "extras/resource_page.h"
#include "platform/run_dir.h"
#include "players/player_list.h"
#include "properties/properties_page.h"
#include "server/console_process.h"
#include "server/console_text.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "tasks/scheduled_tasks.h"
#include "tasks/world_backup.h"
#include "extras/folder_shortcuts.h"
#include "tools/connection_info.h"
#include "tools/connection_window.h"
#include "tools/log_files.h"
#include "tools/log_window.h"
#include "tools/monitor_charts.h"
#include "tools/monitor_panel.h"
#include "tools/process_sampler.h"

namespace vestrant {

class Application {
 public:
  Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock);
  // However the program goes, a server that still runs is first asked to
  // stop and given the exit's time to save; it is never ended here.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The main window's "created" event.
  void OnCreated();

  // Starts the server: the launch routine every caller goes through. Refused
  // while a backup archives the world of a stopped server, and once the exit
  // has begun.
  void LaunchServer();
  // "开服": a launch the user asked for, which also resets the crash-loop guard.
  void OnStartClicked();
  // "强关": as ServerControl::ForceKill; a server it ended is not launched
  // again by the restart-once timer either.
  void ForceKillServer();
  // "关服" and the stop of the stop and restart tasks: after a running backup.
  void StopServer();
  // "立即备份" and "打开备份目录".
  void BackupNow();
  void OpenBackupFolder();
  // Once a second while started: when the server is not running, launch it
  // and stop. Started after a "stop" by the memory alarm and restart tasks.
  TickTimer& RestartOnceTimer() { return restart_once_; }

  // "玩家列表判断时钟", "重启机制时钟", "内存警报时钟".
  TickTimer& PlayerListTimer() { return player_list_timer_; }
  TickTimer& CrashWatchdogTimer() { return crash_watchdog_timer_; }
  TickTimer& MemoryAlarmTimer() { return memory_alarm_timer_; }

  // "打开服务器目录", "插件目录", "日志目录", "世界目录": a folder that is
  // missing or cannot be opened says so in a box.
  void OpenFolder(FolderShortcut which);
  // Tests open no file manager.
  void SetFolderOpener(FolderOpener open) { folder_opener_ = std::move(open); }
  // Ticks while the window runs: the monitor charts look for new samples.
  TickTimer& ChartTimer() { return chart_timer_; }
  // Runs while log text waits to be shown in the log viewer.
  TickTimer& LogFeedTimer() { return log_feed_timer_; }

  // Every timer of the main window, for the front end to drive: each joined
  // the registry where it was declared.
  const std::vector<TickTimer*>& Timers() const { return timers_.All(); }
  // "服务器重启时钟" checks once a second.
  static constexpr int kRestartOncePeriodMs = 1000;

  const RunDir& Dir() const { return run_dir_; }
  // The Ui the core talks to: the front end's, watched for open message boxes.
  Ui& GetUi() { return ui_; }
  bool BoxOpen() const { return box_watch_.BoxOpen(); }
  PageControl& Pages() { return pages_; }
  ConsoleProcess& Console() { return console_; }
  Settings& GetSettings() { return settings_; }
  ConsoleText& GetConsoleText() { return console_text_; }
  ServerControl& Server() { return *server_; }
  PlayerList& Players() { return *players_; }
  Watchdogs& GetWatchdogs() { return *watchdogs_; }
  Shell& GetShell() { return shell_; }
  StartupSequence& GetStartup() { return *startup_; }
  SettingsPage& GetSettingsPage() { return *settings_page_; }
  ScheduledTasks& Tasks() { return *tasks_; }
  PropertiesPage& Properties() { return *properties_page_; }
  MonitorPanel& Monitor() { return *monitor_; }
  FeedbackMail& Feedback() { return *feedback_; }
  ResourcePage& Resources() { return *resources_; }
  WorldBackup& Backup() { return *backup_; }
  ProcessSampler& Sampler() { return *sampler_; }
  ConnectionInfo& Connections() { return *connection_info_; }
  ConnectionWindow& ConnectionDialog() { return *connection_window_; }
  LogViewer& Logs() { return *log_viewer_; }
  LogWindow& LogDialog() { return *log_window_; }

 private:
  RunDir run_dir_;
  BoxWatchUi box_watch_;
  Ui& ui_;
  Poster& poster_;
  Clock& clock_;
  // Before every timer: they join it when they are made.
  TimerRegistry timers_;
  PageControl pages_;
  ConsoleProcess console_;
  Settings settings_;
  Shell shell_;
  // Shared by several subsystems; each period is that of the rule the timer runs.
  TickTimer restart_once_{timers_, "服务器重启时钟", kRestartOncePeriodMs};
  TickTimer player_list_timer_{timers_, "玩家列表判断时钟", PlayerList::kPeriodMs};
  TickTimer crash_watchdog_timer_{timers_, "重启机制时钟", Watchdogs::kCrashPeriodMs};
  TickTimer memory_alarm_timer_{timers_, "内存警报时钟", Watchdogs::kAlarmPeriodMs};
  bool exiting_ = false;
  // Revoked when the object goes: what it posted is dropped.
  GuardedPoster guarded_{poster_};
  ConsoleText console_text_;
  std::unique_ptr<ServerControl> server_;
  std::unique_ptr<ScheduledTasks> tasks_;
  std::unique_ptr<PlayerList> players_;
  std::unique_ptr<Watchdogs> watchdogs_;
  std::unique_ptr<PropertiesPage> properties_page_;
  std::unique_ptr<SettingsPage> settings_page_;
  // Its destructor waits for refreshes still running.
  std::unique_ptr<MonitorPanel> monitor_;
  std::unique_ptr<FeedbackMail> feedback_;
  std::unique_ptr<ResourcePage> resources_;
  // Samples from its own thread, every 2 s from the start.
  std::unique_ptr<ProcessSampler> sampler_;
  TickTimer chart_timer_{timers_, "监控图表时钟", monitor::kChartTickMs};
  std::unique_ptr<MonitorCharts> charts_;
  std::unique_ptr<ConnectionInfo> connection_info_;
  std::unique_ptr<ConnectionWindow> connection_window_;
  TickTimer log_feed_timer_{timers_, "日志显示时钟", logview::kFeedTickMs};
  std::unique_ptr<LogViewer> log_viewer_;
  std::unique_ptr<LogWindow> log_window_;
  FolderOpener folder_opener_;
  // Waits for a running backup before the server control goes.
  std::unique_ptr<WorldBackup> backup_;
  // Last, so its worker threads end before anything they post to goes.
  std::unique_ptr<StartupSequence> startup_;
};

}  // namespace vestrant
