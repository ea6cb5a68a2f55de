#include "app/application.h"

#include "platform/desktop.h"
#include "platform/file_io.h"
#include "platform/memory.h"
#include "players/plugin_archive.h"

namespace vestrant {

namespace {
constexpr std::string_view kLaunchWaitsForBackupText =
    "\r\n[Vestrant] 正在备份世界，备份完成后再开启服务器。\r\n";
constexpr std::string_view kBackupFolderFailedText = "无法打开备份目录：";
}  // namespace

Application::Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock)
    : run_dir_(std::move(run_dir)),
      box_watch_(ui),
      ui_(box_watch_),
      poster_(poster),
      clock_(clock),
      pages_(ui),
      settings_(run_dir_),
      shell_(ui_, pages_, clock_, timers_, [this](std::string_view text) { server_->Send(text); }),
      console_text_(ui_, poster_, timers_) {
  server_ = std::make_unique<ServerControl>(run_dir_, settings_, console_, console_text_, ui_, poster_, clock_,
                                            ServerControl::Timers{.player_list = player_list_timer_, .crash_watchdog = crash_watchdog_timer_},
                                            players::CompanionPluginArchive());
  players_ = std::make_unique<PlayerList>(
      run_dir_, settings_, ui_, player_list_timer_,
      PlayerList::Hooks{.send = [this](std::string_view t) { server_->Send(t); },
                        .append_console = [this](std::string_view t) { console_text_.Append(t); },
                        .refresh_monitor = [this] { monitor_->RefreshInBackground(); },
                        .server_started = [this] { return server_->StatusRunning(); },
                        .send_query = [this](std::string_view t) { server_->SendQuery(t); },
                        .post = [this](std::function<void()> task) { poster_.Post(std::move(task)); }});
  server_->FilterLines(players_->LineFilter());
  watchdogs_ = std::make_unique<Watchdogs>(
      ui_, settings_, timers_, crash_watchdog_timer_, memory_alarm_timer_, restart_once_,
      Watchdogs::Hooks{.is_running = [this] { return console_.IsRunning(); },
                       .launch = [this] { LaunchServer(); },
                       .send = [this](std::string_view t) { server_->Send(t); },
                       .free_memory_mb = [] { return platform::FreePhysicalMemoryMb(); },
                       .stop_pending = [this] { return server_->StopPending(); },
                       .append_console = [this](std::string_view t) { console_text_.Append(t); },
                       .now_ms = [this] { return clock_.NowMs(); }});
  properties_page_ = std::make_unique<PropertiesPage>(run_dir_, ui_, platform::OpenFileInEditor);
  shell_.SetNavWork(kNavProperties, nullptr, [this] { properties_page_->Load(); });
  tasks_ = std::make_unique<ScheduledTasks>(
      run_dir_, ui_, pages_, timers_, [this] { LaunchServer(); },
      [this](std::string_view text) { return server_->Send(text); }, restart_once_);
  shell_.SetNavWork(kNavTasks, nullptr, [this] { tasks_->List().RefreshTaskList(); });
  settings_page_ = std::make_unique<SettingsPage>(settings_, ui_, pages_, [this] { server_->ApplyEncodingSettings(); });
  monitor_ = std::make_unique<MonitorPanel>(settings_, ui_, poster_);
  shell_.SetNavWork(kNavMonitor, [this] { monitor_->RefreshInBackground(); }, nullptr);
  feedback_ = std::make_unique<FeedbackMail>(settings_, ui_, &poster_);
  resources_ = std::make_unique<ResourcePage>(settings_, ui_, platform::OpenUrl);
  startup_ = std::make_unique<StartupSequence>(
      run_dir_, settings_, ui_, poster_, clock_,
      StartupSequence::Timers{.memory_alarm = memory_alarm_timer_,
                              .crash_watchdog = crash_watchdog_timer_,
                              .player_list = player_list_timer_},
      StartupSequence::Hooks{.detect_java = nullptr,
                             .show_player_panel = [this](bool shown) { players_->Apply(shown, false); },
                             .show_at_once = [this] { shell_.ShowAtOnce(); },
                             .start_fade_in = [this] { shell_.StartFadeIn(); },
                             .switch_to_console = [this] { shell_.OnNavClick(kNavConsole); },
                             .launch = [this] { LaunchServer(); },
                             .ensure_task_file = [this] { tasks_->Store().EnsureTaskFile(); }});
  backup_ = std::make_unique<WorldBackup>(
      run_dir_, settings_, poster_, clock_,
      BackupHooks{.is_running = [this] { return console_.IsRunning(); },
                  .send_command = [this](std::string_view t) { return server_->Send(t); },
                  .report = [this](const std::string& line) { console_text_.Append(line + "\r\n"); },
                  .finished = nullptr});
  sampler_ = std::make_unique<ProcessSampler>(ProcessSampler::SystemSources(
      [this]() -> std::int64_t { return console_.IsRunning() ? console_.GetProcessId() : 0; }));
  charts_ = std::make_unique<MonitorCharts>(*sampler_, ui_, chart_timer_);
  connection_info_ = std::make_unique<ConnectionInfo>(run_dir_, settings_, poster_);
  connection_window_ = std::make_unique<ConnectionWindow>(*connection_info_, ui_);
  log_viewer_ = std::make_unique<LogViewer>(run_dir_, poster_, [this](std::string_view line) {
    // The console's rule and output setting, on an encoding of its own: a
    // UTF-8 log must not switch the commands to UTF-8. Runs on the read's thread.
    ConsoleEncoding encoding(console_.Encoding().CodePage());
    encoding.SetModes(console_.Encoding().OutputMode(), ConsoleEncodingMode::kAuto);
    ConsoleDecoder decoder(encoding);
    std::string text = decoder.Feed(std::string(line) + '\n');
    text.pop_back();
    return text;
  });
  log_window_ = std::make_unique<LogWindow>(*log_viewer_, ui_, log_feed_timer_);
  folder_opener_ = platform::OpenFolder;
  server_->ObserveOutput([this](std::string_view chunk) { backup_->OnConsoleOutput(chunk); });
  tasks_->Scheduler().SetBackup([this] { BackupNow(); });
  tasks_->Scheduler().SetStopServer([this] { StopServer(); });
  restart_once_.SetHandler([this] {
    if (console_.IsRunning()) return;
    // Stopped first: a refused launch's box must not see this timer fire again.
    restart_once_.Stop();
    watchdogs_->AutomaticLaunch();
  });
  // While a message box is open its nested loop runs the timers: the ones
  // that act on the server by themselves hold back until it is closed, and
  // then run once.
  const std::vector<TickTimer*> held = {&restart_once_, &player_list_timer_, &crash_watchdog_timer_,
                                        &memory_alarm_timer_, &tasks_->Scheduler().Timer(),
                                        &watchdogs_->RelaunchDelay()};
  for (TickTimer* t : held) t->HoldWhile([this] { return box_watch_.BoxOpen(); });
  box_watch_.SetOnAllClosed([this, held] {
    // After the code that opened the box has finished.
    guarded_.Post([held] {
      for (TickTimer* t : held) t->RunHeldTick();
    });
  });
  shell_.SetExitHooks(Shell::ExitHooks{
      .begin =
          [this] {
            exiting_ = true;
            // Nothing may bring the server back, or act on it, while it stops.
            for (TickTimer* t : {&restart_once_, &player_list_timer_, &crash_watchdog_timer_, &memory_alarm_timer_,
                                 &tasks_->Scheduler().Timer(), &watchdogs_->RelaunchDelay()}) {
              t->Stop();
            }
          },
      .server_running = [this] { return console_.IsRunning(); },
      .backup_running = [this] { return backup_->IsRunning(); },
      .end_server =
          [this] {
            if (auto child = console_.Current()) child->Terminate();
          }});
}

Application::~Application() {
  guarded_.Revoke();
  if (shell_.Ended() || !console_.IsRunning()) return;
  exiting_ = true;
  server_->Send("stop");
  constexpr int kLookMs = 100;
  for (int waited = 0; waited < Shell::kExitWaitMs && console_.IsRunning(); waited += kLookMs) clock_.SleepMs(kLookMs);
}

void Application::OnCreated() {
  shell_.BeginCreated();
  properties_page_->ShowInitialValues();
  resources_->Show();
  tasks_->Scheduler().Start();
  charts_->Start();
  // Ends with the auto-start or the fade-in.
  startup_->OnMainWindowCreated();
}

void Application::LaunchServer() {
  if (exiting_) return;
  if (backup_->IsRunning() && !console_.IsRunning()) {
    console_text_.Append(std::string(kLaunchWaitsForBackupText));
    return;
  }
  server_->Launch();
}

void Application::OnStartClicked() {
  watchdogs_->ResetCrashGuard();
  LaunchServer();
}

void Application::ForceKillServer() {
  if (server_->ForceKill()) restart_once_.Stop();
}

void Application::StopServer() {
  if (backup_->IsRunning()) ui_.ShowNotice(std::string(kBackupWaitNotice));
  backup_->RunWhenIdle([this] { server_->Stop(); });
}

void Application::BackupNow() { backup_->Start(); }

void Application::OpenBackupFolder() {
  const std::string dir = backup_->BackupDirectory();
  if (!platform::MakeDirectories(dir) || !platform::OpenFolder(dir)) {
    ui_.MessageBox(std::string(kBackupFolderFailedText) + dir, "", mb::kOk | mb::kIconError);
  }
}

void Application::OpenFolder(FolderShortcut which) {
  const std::string problem = OpenFolderShortcut(run_dir_, which, folder_opener_);
  if (!problem.empty()) ui_.MessageBox(problem, "", mb::kOk | mb::kIconWarning);
}

}  // namespace vestrant
