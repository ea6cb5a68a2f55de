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
      ui_(ui),
      poster_(poster),
      clock_(clock),
      pages_(ui),
      settings_(run_dir_),
      shell_(ui_, pages_, clock_, timers_, [this](std::string_view text) { SendConsoleCommand(console_, text); }),
      console_text_(ui_, poster_, timers_) {
  server_ = std::make_unique<ServerControl>(run_dir_, settings_, console_, console_text_, ui_, poster_, clock_,
                                            ServerControl::Timers{.player_list = player_list_timer_, .crash_watchdog = crash_watchdog_timer_},
                                            players::CompanionPluginArchive());
  players_ = std::make_unique<PlayerList>(
      run_dir_, settings_, ui_, player_list_timer_,
      PlayerList::Hooks{.send = [this](std::string_view t) { SendConsoleCommand(console_, t); },
                        .append_console = [this](std::string_view t) { console_text_.Append(t); },
                        .refresh_monitor = [this] { monitor_->RefreshInBackground(); },
                        .server_started = [this] { return server_->StatusRunning(); },
                        .post = [this](std::function<void()> task) { poster_.Post(std::move(task)); }});
  server_->FilterLines(players_->LineFilter());
  watchdogs_ = std::make_unique<Watchdogs>(
      ui_, settings_, timers_, crash_watchdog_timer_, memory_alarm_timer_, restart_once_,
      Watchdogs::Hooks{.is_running = [this] { return console_.IsRunning(); },
                       .launch = [this] { LaunchServer(); },
                       .send = [this](std::string_view t) { SendConsoleCommand(console_, t); },
                       .free_memory_mb = [] { return platform::FreePhysicalMemoryMb(); }});
  properties_page_ = std::make_unique<PropertiesPage>(run_dir_, ui_, platform::OpenFileInEditor);
  shell_.SetNavWork(kNavProperties, nullptr, [this] { properties_page_->Load(); });
  tasks_ = std::make_unique<ScheduledTasks>(
      run_dir_, ui_, pages_, timers_, [this] { LaunchServer(); },
      [this](std::string_view text) { return SendConsoleCommand(console_, text); }, restart_once_);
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
                  .send_command = [this](std::string_view t) { return SendConsoleCommand(console_, t); },
                  .report = [this](const std::string& line) { console_text_.Append(line + "\r\n"); },
                  .finished = nullptr});
  sampler_ = std::make_unique<ProcessSampler>(ProcessSampler::SystemSources(
      [this]() -> std::int64_t { return console_.IsRunning() ? console_.GetProcessId() : 0; }));
  charts_ = std::make_unique<MonitorCharts>(*sampler_, ui_, chart_timer_);
  connection_info_ = std::make_unique<ConnectionInfo>(run_dir_, settings_, poster_);
  connection_window_ = std::make_unique<ConnectionWindow>(*connection_info_, ui_);
  log_viewer_ = std::make_unique<LogViewer>(run_dir_, poster_, [this](std::string_view line) {
    return log_line_converter_ ? log_line_converter_(line) : std::string(line);
  });
  log_window_ = std::make_unique<LogWindow>(*log_viewer_, ui_, log_feed_timer_);
  folder_opener_ = platform::OpenFolder;
  server_->ObserveOutput([this](std::string_view chunk) { backup_->OnConsoleOutput(chunk); });
  tasks_->Scheduler().SetBackup([this] { BackupNow(); });
  tasks_->Scheduler().SetStopServer([this] { StopServer(); });
  restart_once_.SetHandler([this] {
    if (console_.IsRunning()) return;
    LaunchServer();
    restart_once_.Stop();
  });
}

Application::~Application() = default;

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
  if (backup_->IsRunning() && !console_.IsRunning()) {
    console_text_.Append(std::string(kLaunchWaitsForBackupText));
    return;
  }
  server_->Launch();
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
