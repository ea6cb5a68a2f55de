#include "app/application.h"

#include "app/backup/backup_feature.h"
#include "app/console/console_feature.h"
#include "app/description_builder.h"
#include "app/downloads/downloads_feature.h"
#include "app/extras/mail_feature.h"
#include "app/extras/resources_feature.h"
#include "app/frame/frame_feature.h"
#include "app/players/players_feature.h"
#include "app/properties/properties_feature.h"
#include "app/settings/settings_feature.h"
#include "app/status/status_feature.h"
#include "app/tasks/tasks_feature.h"
#include "app/tools/tools_feature.h"
#include "app/watchdogs/watchdogs_feature.h"

namespace vestrant {

Application::Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock)
    : run_dir_(std::move(run_dir)),
      box_watch_(ui),
      ui_(box_watch_),
      poster_(poster),
      clock_(clock),
      pages_(ui),
      settings_(run_dir_),
      shell_(ui_, pages_, clock_, timers_, [this](std::string_view text) { console_->Send(text); }),
      restart_once_(timers_, "服务器重启时钟", kRestartOncePeriodMs),
      player_list_timer_(timers_, "玩家列表判断时钟", PlayerList::kPeriodMs),
      crash_watchdog_timer_(timers_, "重启机制时钟", Watchdogs::kCrashPeriodMs),
      memory_alarm_timer_(timers_, "内存警报时钟", Watchdogs::kAlarmPeriodMs) {
  // The shared timers act on the server by themselves; the features add theirs.
  for (TickTimer* t : {&restart_once_, &player_list_timer_, &crash_watchdog_timer_, &memory_alarm_timer_}) {
    server_acting_.Add(*t);
  }

  // Each after the features it names.
  frame_ = std::make_unique<FrameFeature>(*this);
  console_ = std::make_unique<ConsoleFeature>(*this);
  tools_ = std::make_unique<ToolsFeature>(*this);
  backup_ = std::make_unique<BackupFeature>(*this);
  tasks_ = std::make_unique<TasksFeature>(*this, *backup_);
  watchdogs_ = std::make_unique<WatchdogsFeature>(*this);
  players_ = std::make_unique<PlayersFeature>(*this, *tools_);
  properties_ = std::make_unique<PropertiesFeature>(*this);
  resources_ = std::make_unique<ResourcesFeature>(*this);
  mail_ = std::make_unique<MailFeature>(*this);
  settings_part_ = std::make_unique<SettingsFeature>(*this, *players_, *tasks_);
  downloads_ = std::make_unique<DownloadsFeature>(*this, *settings_part_);

  // While a message box is open its nested loop runs the timers. What acts
  // on the server by itself fires on, and waits for no one (a tick never
  // enters its own handler again); only the EULA question, which needs a
  // person, waits until no other box is open, and then asks once.
  TickTimer& eula_ask = console_->Eula().AskTimer();
  eula_ask.HoldWhile([this] { return box_watch_.BoxOpen(); });
  box_watch_.SetOnAllClosed([this, &eula_ask] {
    // After the code that opened the box has finished.
    guarded_.Post([&eula_ask] { eula_ask.RunHeldTick(); });
  });
  status_ = std::make_unique<StatusFeature>(*this, *players_, *watchdogs_, *tools_);
}

Application::~Application() {
  guarded_.Revoke();
  console_->StopForExit();
}

SharedTimers Application::Shared() {
  return SharedTimers{.restart_once = restart_once_,
                      .player_list = player_list_timer_,
                      .crash_watchdog = crash_watchdog_timer_,
                      .memory_alarm = memory_alarm_timer_};
}

void Application::OnCreated() {
  shell_.BeginCreated();
  properties_->OnCreated();
  resources_->OnCreated();
  tasks_->OnCreated();
  tools_->OnCreated();
  mail_->OnCreated();
  // Ends with the auto-start or the fade-in.
  settings_part_->OnCreated();
}

WindowSpec Application::Describe(Application* app) {
  DescriptionBuilder b;
  // The frame first: it makes the pages and places them. Where two features
  // share a page, the first described comes first on it.
  FrameFeature::Describe(b, app ? app->frame_.get() : nullptr);
  SettingsFeature::Describe(b, app ? app->settings_part_.get() : nullptr);
  ConsoleFeature::Describe(b, app ? app->console_.get() : nullptr);
  PlayersFeature::Describe(b, app ? app->players_.get() : nullptr);
  PropertiesFeature::Describe(b, app ? app->properties_.get() : nullptr);
  WatchdogsFeature::Describe(b, app ? app->watchdogs_.get() : nullptr);
  ResourcesFeature::Describe(b, app ? app->resources_.get() : nullptr);
  ToolsFeature::Describe(b, app ? app->tools_.get() : nullptr);
  MailFeature::Describe(b, app ? app->mail_.get() : nullptr);
  TasksFeature::Describe(b, app ? app->tasks_.get() : nullptr);
  BackupFeature::Describe(b, app ? app->backup_.get() : nullptr);
  DownloadsFeature::Describe(b, app ? app->downloads_.get() : nullptr);
  StatusFeature::Describe(b, app ? app->status_.get() : nullptr);
  if (app) b.AddTimers(app->timers_.All());
  return b.Finish();
}

}  // namespace vestrant
