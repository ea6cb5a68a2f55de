#include "app/console/console_feature.h"

#include <string>
#include <utility>

#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "base/bytes.h"
#include "players/plugin_archive.h"
#include "server/console_output.h"
#include "server/console_page.h"
#include "tasks/world_backup.h"

namespace vestrant {

namespace {
// "ConsoleLines": a count of lines; anything else keeps the default.
std::size_t ConsoleLinesSetting(const std::string& value) {
  if (value.empty() || value.size() > 7 || value.find_first_not_of("0123456789") != std::string::npos) {
    return ConsoleText::kDefaultLines;
  }
  const std::size_t lines = std::stoul(value);
  return lines == 0 ? ConsoleText::kDefaultLines : lines;
}

constexpr std::string_view kLaunchWaitsForBackupText = "\r\n[Vestrant] 正在备份世界，备份完成后再开启服务器。\r\n";
constexpr std::string_view kLaunchAfterBackupText = "\r\n[Vestrant] 世界备份已结束，现在开启服务器。\r\n";
constexpr std::string_view kLaunchDroppedText = "\r\n[Vestrant] 已取消等待中的开启服务器。\r\n";
constexpr std::string_view kLaunchWaitsForJavaText = "\r\n[Vestrant] 正在查找电脑上的 Java，找到后再开启服务器。\r\n";
constexpr std::string_view kStopWaitsForBackupText = "\r\n[Vestrant] 正在备份世界，备份完成后再关闭服务器。\r\n";
constexpr std::string_view kStopAfterBackupText = "\r\n[Vestrant] 世界备份已结束，现在关闭服务器。\r\n";

// The server's own stop command, as typed or sent.
bool IsStopCommand(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '/') text.remove_prefix(1);
  return EqualsIgnoreCaseAscii(text, "stop");
}
}  // namespace

ConsoleFeature::ConsoleFeature(AppServices& app) : app_(app), text_(app.GetUi(), app.GetPoster(), app.Timers()) {
  text_.SetMaxLines(ConsoleLinesSetting(app.GetSettings().Read(setting::kConsoleLines)));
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
                                                   },
                                               .cancel_backup =
                                                   [this] {
                                                     if (backup_) backup_->Cancel();
                                                   }});
}

bool ConsoleFeature::BackupRunning() const { return backup_ && backup_->IsRunning(); }

void ConsoleFeature::Launch(LaunchOrigin origin, bool keep_console) {
  if (exiting_) return;
  if (LaunchWaits([this, origin, keep_console] { Launch(origin, keep_console); })) return;
  if (GateWaits(origin, keep_console)) return;
  control_->Launch(origin, keep_console);
  for (const auto& fn : on_launched_) fn();
}

bool ConsoleFeature::LaunchWaits(std::function<void()> then) {
  if (!BackupRunning() || process_.IsRunning()) return false;
  if (waiting_launch_) return true;
  waiting_launch_ = std::move(then);
  text_.Append(std::string(kLaunchWaitsForBackupText));
  backup_->RunWhenIdle([this] {
    const std::function<void()> launch = std::exchange(waiting_launch_, nullptr);
    if (!launch || exiting_) return;
    text_.Append(std::string(kLaunchAfterBackupText));
    launch();
  });
  return true;
}

bool ConsoleFeature::GateWaits(LaunchOrigin origin, bool keep_console) {
  if (!launch_gate_ || process_.IsRunning()) return false;
  const bool waits = launch_gate_([this, origin, keep_console] {
    gate_waiting_ = false;
    Launch(origin, keep_console);
  });
  if (waits && !gate_waiting_) {
    gate_waiting_ = true;
    text_.Append(std::string(kLaunchWaitsForJavaText));
  }
  return waits;
}

void ConsoleFeature::LaunchAsked() {
  for (const auto& fn : on_launch_asked_) fn();
  Launch(LaunchOrigin::kUser);
}

void ConsoleFeature::Stop() {
  // The user's stop outweighs a launch still waiting for the backup.
  if (waiting_launch_) {
    waiting_launch_ = nullptr;
    text_.Append(std::string(kLaunchDroppedText));
  }
  if (!StopWaits(StopWait::kStop)) control_->Stop();
}

bool ConsoleFeature::StopWaits(StopWait how) {
  if (!BackupRunning()) return false;
  const bool queued = stop_waiting_ != StopWait::kNone;
  // A 关服 asked while a command waits makes the whole stop of it.
  if (how == StopWait::kStop) stop_waiting_ = how;
  if (queued) return true;
  stop_waiting_ = how;
  app_.GetUi().ShowNotice(std::string(kBackupWaitNotice));
  text_.Append(std::string(kStopWaitsForBackupText));
  backup_->RunWhenIdle([this] {
    const StopWait wait = std::exchange(stop_waiting_, StopWait::kNone);
    text_.Append(std::string(kStopAfterBackupText));
    if (wait == StopWait::kStop) {
      control_->Stop();
    } else {
      control_->Send("stop");
    }
  });
  return true;
}

bool ConsoleFeature::Send(std::string_view text) {
  if (IsStopCommand(text) && StopWaits(StopWait::kCommand)) return true;
  return control_->Send(text);
}

void ConsoleFeature::SendFromCommandBox() {
  if (IsStopCommand(app_.GetUi().Text(console_page::kCommandBox)) && StopWaits(StopWait::kCommand)) {
    app_.GetUi().SetText(console_page::kCommandBox, "");
    return;
  }
  control_->SendFromCommandBox();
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
  b.Add(K::kLineView, c::kConsole, kConsolePage, {8, 16, 632, 360}).role = StyleRole::kConsole;

  b.Place(kPlayerPanelPlace);

  ControlSpec& command =
      b.Add(K::kEdit, c::kCommandBox, kConsolePage, {8, 384, 540, 28}, std::string(kCommandPlaceholder));
  command.dim_text = std::string(kCommandPlaceholder);
  command.on.focus = [self] { self->control_->OnCommandBoxFocus(); };
  command.on.enter = [self] { self->SendFromCommandBox(); };
  command.on.key = [self](int key) { self->control_->OnCommandBoxHistoryKey(key); };

  b.Add(K::kButton, c::kSend, kConsolePage, {556, 384, 84, 28}, "发送").on.click = [self] {
    self->SendFromCommandBox();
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
