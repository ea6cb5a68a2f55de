#include "app/console/console_feature.h"

#include <string>

#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "players/plugin_archive.h"
#include "server/console_output.h"
#include "server/console_page.h"
#include "tasks/world_backup.h"

namespace vestrant {

namespace {
constexpr std::string_view kLaunchWaitsForBackupText = "\r\n[Vestrant] 正在备份世界，备份完成后再开启服务器。\r\n";
}  // namespace

ConsoleFeature::ConsoleFeature(AppServices& app) : app_(app), text_(app.GetUi(), app.GetPoster(), app.Timers()) {
  const SharedTimers shared = app.Shared();
  control_ = std::make_unique<ServerControl>(
      app.Dir(), app.GetSettings(), process_, text_, app.GetUi(), app.GetPoster(), app.GetClock(),
      ServerControl::Timers{.player_list = shared.player_list, .crash_watchdog = shared.crash_watchdog},
      players::CompanionPluginArchive());
  // A server that stops because its EULA is not agreed to did not crash: it
  // asks, and starts again only when the user agrees.
  eula_ = std::make_unique<EulaPrompt>(
      app.Dir(), app.GetUi(), app.Timers(),
      EulaPrompt::Hooks{.launch = [this] { LaunchAsked(); },
                        .append_console = [this](std::string_view t) { text_.Append(t); }});
  app.ServerActing().Add(eula_->AskTimer());
  control_->OnEulaRefused([this] { eula_->OnRefused(); });
  app.GetShell().SetExitHooks(Shell::ExitHooks{.begin =
                                                   [this] {
                                                     exiting_ = true;
                                                     // Nothing may bring the server back, or act on it, while it stops.
                                                     app_.ServerActing().StopAll();
                                                   },
                                               .server_running = [this] { return Running(); },
                                               .backup_running = [this] { return BackupRunning(); },
                                               .end_server =
                                                   [this] {
                                                     if (auto child = process_.Current()) child->Terminate();
                                                   }});
}

bool ConsoleFeature::BackupRunning() const { return backup_ && backup_->IsRunning(); }

void ConsoleFeature::Launch(bool keep_console) {
  if (exiting_) return;
  if (BackupRunning() && !process_.IsRunning()) {
    text_.Append(std::string(kLaunchWaitsForBackupText));
    return;
  }
  control_->Launch(keep_console);
}

void ConsoleFeature::LaunchAsked() {
  for (const auto& fn : on_launch_asked_) fn();
  Launch();
}

void ConsoleFeature::Stop() {
  if (!backup_) {
    control_->Stop();
    return;
  }
  if (backup_->IsRunning()) app_.GetUi().ShowNotice(std::string(kBackupWaitNotice));
  backup_->RunWhenIdle([this] { control_->Stop(); });
}

void ConsoleFeature::ForceKill() {
  if (control_->ForceKill()) app_.Shared().restart_once.Stop();
}

void ConsoleFeature::StopForExit() {
  if (app_.GetShell().Ended() || !process_.IsRunning()) return;
  exiting_ = true;
  control_->Send("stop");
  constexpr int kLookMs = 100;
  for (int waited = 0; waited < Shell::kExitWaitMs && process_.IsRunning(); waited += kLookMs) {
    app_.GetClock().SleepMs(kLookMs);
  }
}

void ConsoleFeature::Describe(DescriptionBuilder& b, ConsoleFeature* self) {
  using K = ControlKind;
  namespace c = console_page;
  b.In(kConsolePage);
  b.Add(K::kLabel, c::kStatus, kConsolePage, {8, 0, 620, 16}, std::string(kStatusStopped));
  ControlSpec& console = b.Add(K::kTextBox, c::kConsole, kConsolePage, {8, 16, 632, 360});
  console.role = StyleRole::kConsole;
  console.read_only = true;

  b.Place(kPlayerPanelPlace);

  ControlSpec& command =
      b.Add(K::kEdit, c::kCommandBox, kConsolePage, {8, 384, 540, 28}, std::string(kCommandPlaceholder));
  command.dim_text = std::string(kCommandPlaceholder);
  command.on.focus = [self] { self->control_->OnCommandBoxFocus(); };
  command.on.enter = [self] { self->control_->OnCommandBoxKey(13); };
  command.on.key = [self](int key) { self->control_->OnCommandBoxHistoryKey(key); };

  b.Add(K::kButton, c::kSend, kConsolePage, {556, 384, 84, 28}, "发送").on.click = [self] {
    self->control_->SendFromCommandBox();
  };
  b.Add(K::kButton, c::kStart, kConsolePage, {8, 418, 120, 32}, "开启服务器").on.click = [self] {
    self->LaunchAsked();
  };
  ControlSpec& stop = b.Add(K::kButton, c::kStop, kConsolePage, {136, 418, 120, 32}, "关闭服务器");
  stop.enabled = false;
  stop.on.click = [self] { self->Stop(); };
  ControlSpec& kill = b.Add(K::kButton, c::kKill, kConsolePage, {264, 418, 120, 32}, "强制关闭");
  kill.enabled = false;
  kill.on.click = [self] { self->ForceKill(); };
}

}  // namespace vestrant
