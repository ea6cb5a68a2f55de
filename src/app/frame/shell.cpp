/*
 * Runs the window's fade, the colours of the navigation labels and the exit. BeginCreated comes
 * first, then either StartFadeIn or ShowAtOnce makes the window usable. An exit goes in stages
 * driven by a timer: Exit may wait for a backup, SendStopsAndWait asks the server to stop,
 * ExitWaitTick polls until it has ended or the limit is reached, and Leave fades out and ends the
 * process. The current flags and the click work share the index order of kNavLabels.
 */
#include "app/frame/shell.h"

namespace vestrant {

namespace {
constexpr int kFadeStep = 15;
constexpr int kFadeIntervalMs = 50;
constexpr int kFadeOutSleepMs = 40;
constexpr std::string_view kExitTitle = "Vestrant - 退出";
constexpr std::string_view kStillRunning =
    "服务器仍未关闭。是否强制关闭服务器？\r\n强制关闭可能会丢失服务器还没有保存的数据（世界、玩家进度）。";
// The exit's notices, followed by the seconds waited.
constexpr const char* kWaitingForBackup = "正在等待世界备份完成，已等待";
constexpr const char* kHowToStopWaiting = "如不想再等，请再次点击关闭。";
constexpr std::string_view kStopWaitingQuestion =
    "世界备份还没有完成。是否取消这次备份，马上关闭服务器并退出？\r\n取消的备份不会保存；服务器会先恢复自动保存。";
constexpr const char* kWaitingForServer = "正在等待服务器关闭，已等待";
}  // namespace

Shell::Shell(Ui& ui, PageControl& pages, Clock& clock, TimerRegistry& timers, SendCommand send_command)
    : ui_(ui),
      pages_(pages),
      clock_(clock),
      send_command_(std::move(send_command)),
      fade_timer_(timers, "特效时钟", kFadeIntervalMs),
      exit_wait_timer_(timers, "退出等待时钟", kExitPollMs) {
  fade_timer_.SetHandler([this] { FadeTick(); });
  exit_wait_timer_.SetHandler([this] { ExitWaitTick(); });
}

int Shell::IndexOf(ControlId label) const {
  for (std::size_t i = 0; i < kNavLabels.size(); ++i) {
    if (kNavLabels[i].id == label) return static_cast<int>(i);
  }
  return -1;
}

bool Shell::IsCurrent(ControlId label) const {
  int i = IndexOf(label);
  return i >= 0 && current_[static_cast<std::size_t>(i)];
}

void Shell::BeginCreated() {
  ui_.SetOpacity(0);
  current_.fill(false);
  current_[0] = true;
  ui_.SetFillColor(kNavLabels[0].id, kCurrentColour);
  ui_.SetEnabled(kMainWindow, false);
}

void Shell::StartFadeIn() { fade_timer_.Start(); }

void Shell::ShowAtOnce() {
  ui_.SetEnabled(kMainWindow, true);
  ui_.SetOpacity(255);
}

// Each tick adds 15, so the ticks show 15, 30 and on to 240, and the 17th reaches 255, after about
// 850 ms at 50 ms a tick. The window is enabled only then.
void Shell::FadeTick() {
  fade_level_ += kFadeStep;
  if (fade_level_ < 255) {
    ui_.SetOpacity(fade_level_);
    return;
  }
  fade_timer_.Stop();
  ui_.SetOpacity(255);
  ui_.SetEnabled(kMainWindow, true);
}

// Without `force` it returns early when no highlight is showing, which keeps the frequent
// mouse-move calls from repainting all labels. The current label is skipped so that it keeps its
// colour.
void Shell::ClearHover(bool force) {
  if (!highlight_showing_ && !force) return;
  for (std::size_t i = 0; i < kNavLabels.size(); ++i) {
    if (!current_[i]) ui_.SetFillColor(kNavLabels[i].id, kNormalColour);
  }
  highlight_showing_ = false;
}

void Shell::OnNavHover(ControlId label) {
  // The old highlight goes first, so moving straight from one label to the next leaves one lit at
  // most.
  ClearHover(false);
  int i = IndexOf(label);
  if (i < 0 || current_[static_cast<std::size_t>(i)]) return;
  ui_.SetFillColor(label, kHoverColour);
  highlight_showing_ = true;
}

void Shell::SetNavWork(ControlId label, std::function<void()> before, std::function<void()> after) {
  int i = IndexOf(label);
  if (i < 0) return;
  work_before_[static_cast<std::size_t>(i)] = std::move(before);
  work_after_[static_cast<std::size_t>(i)] = std::move(after);
}

// A click on the label that is already current is not filtered out: its work runs again and its
// page is shown again. An unknown label does nothing.
void Shell::OnNavClick(ControlId label) {
  int i = IndexOf(label);
  if (i < 0) return;
  auto idx = static_cast<std::size_t>(i);
  if (work_before_[idx]) work_before_[idx]();
  current_.fill(false);
  current_[idx] = true;
  ui_.SetFillColor(label, kCurrentColour);
  // Always recolour the others: a switch made without a hover (the auto-start
  // opening the console page) must not leave the old label marked current.
  ClearHover(true);
  if (work_after_[idx]) work_after_[idx]();
  pages_.Show(kNavLabels[idx].page);
}

// Blocks the caller: 17 steps from 255 down to 15, 40 ms each, about 680 ms. The opacity never
// reaches 0 here; Leave hides the window afterwards.
void Shell::FadeOut() {
  for (int alpha = 255; alpha > 0; alpha -= kFadeStep) {
    clock_.SleepMs(kFadeOutSleepMs);
    ui_.SetOpacity(alpha);
  }
}

bool Shell::ConfirmExit(const char* text) {
  return ui_.MessageBox(text, std::string(kExitTitle), mb::kOkCancel | mb::kIconQuestion) == mb::kIdOk;
}

void Shell::Exit(int stops) {
  // A repeated request, such as a system quit during the wait, must not send the stops again or
  // restart the wait.
  if (exiting_) return;
  exiting_ = true;
  if (exit_hooks_.begin) exit_hooks_.begin();
  // Kept in a member because the stops may be sent much later, from a timer tick, once the backup
  // has ended.
  pending_stops_ = stops;
  exit_wait_started_ = clock_.NowMs();
  if (exit_hooks_.backup_running && exit_hooks_.backup_running()) {
    // A stop now would end the server before the backup turns saving back on.
    // The window stays usable: closing it again offers to stop waiting.
    waiting_for_backup_ = true;
    ShowWaitNotice(kWaitingForBackup, 0, kHowToStopWaiting);
    exit_wait_timer_.Start();
    return;
  }
  SendStopsAndWait();
}

void Shell::OfferToStopWaiting() {
  // Does nothing once the server itself is being waited for. The asking flag keeps a further close
  // from opening a second box over the first, and the wait is checked again after the answer
  // because the backup may end while the box is open.
  if (!waiting_for_backup_ || !exit_hooks_.cancel_backup || asking_to_stop_waiting_) return;
  asking_to_stop_waiting_ = true;
  const int answer = ui_.MessageBox(std::string(kStopWaitingQuestion), std::string(kExitTitle),
                                    mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2);
  asking_to_stop_waiting_ = false;
  // The wait goes on until the backup has turned saving back on and ended.
  if (answer == mb::kIdYes && waiting_for_backup_) exit_hooks_.cancel_backup();
}

void Shell::SendStopsAndWait() {
  // Reached from Exit directly or from the tick that sees the backup end, so the timer may or may
  // not be running already. Without a server_running hook the server counts as ended and the
  // program leaves at once.
  ui_.SetEnabled(kMainWindow, false);
  for (int i = 0; i < pending_stops_; ++i) send_command_("stop");
  if (!exit_hooks_.server_running || !exit_hooks_.server_running()) {
    exit_wait_timer_.Stop();
    Leave();
    return;
  }
  // The server saves its world now; the window stays responsive meanwhile.
  exit_wait_started_ = clock_.NowMs();
  // Forgets the second shown for the backup. If that was 0, the server's first notice, also for
  // second 0, would otherwise be taken as already shown. The start time is renewed too, so the
  // backup's wait does not use up the server's limit.
  shown_seconds_ = -1;
  ShowWaitNotice(kWaitingForServer, 0);
  if (!exit_wait_timer_.Running()) exit_wait_timer_.Start();
}

void Shell::ShowWaitNotice(const char* what, std::int64_t waited_ms, const char* then) {
  // Whole seconds: 2400 ms gives 2. With a poll every 200 ms about five ticks fall in one second,
  // and only the first of them changes the notice.
  const std::int64_t seconds = waited_ms / 1000;
  if (seconds == shown_seconds_) return;
  shown_seconds_ = seconds;
  ui_.ShowNotice(what + std::to_string(seconds) + "秒……" + then);
}

void Shell::ExitWaitTick() {
  if (waiting_for_backup_) {
    // No limit: cutting a backup short would leave the server with saving off.
    if (exit_hooks_.backup_running && exit_hooks_.backup_running()) {
      ShowWaitNotice(kWaitingForBackup, clock_.NowMs() - exit_wait_started_, kHowToStopWaiting);
      return;
    }
    waiting_for_backup_ = false;
    SendStopsAndWait();
    return;
  }
  if (!exit_hooks_.server_running || !exit_hooks_.server_running()) {
    exit_wait_timer_.Stop();
    Leave();
    return;
  }
  const std::int64_t waited = clock_.NowMs() - exit_wait_started_;
  if (waited < kExitWaitMs) {
    ShowWaitNotice(kWaitingForServer, waited);
    return;
  }
  // Stopped before the box opens, so that no tick can run this branch again and ask twice while
  // the question is still unanswered.
  exit_wait_timer_.Stop();
  // No is the default: Enter must not end a server that may still be saving.
  const int answer = ui_.MessageBox(std::string(kStillRunning), std::string(kExitTitle),
                                    mb::kYesNo | mb::kIconWarning | mb::kDefaultButton2);
  // No leaves it running: it may still finish saving on its own.
  if (answer == mb::kIdYes && exit_hooks_.end_server) exit_hooks_.end_server();
  Leave();
}

void Shell::Leave() {
  FadeOut();
  ui_.SetVisible(kMainWindow, false);
  ended_ = true;
  ui_.EndProcess(0);
}

void Shell::OnCloseControl() {
  if (exiting_) {
    // The exit is already under way, so a further close can only offer to cancel the backup; it
    // never starts a second exit.
    OfferToStopWaiting();
    return;
  }
  ui_.Beep();
  if (!ConfirmExit("您正在关闭本程序，关闭本程序后服务器可能将不会正常关闭。\r\n - 请务必先停止服务器再关闭本程序"))
    return;
  Exit(6);
}

bool Shell::OnCloseQuery() {
  if (exiting_) {
    OfferToStopWaiting();
    return false;
  }
  if (!ConfirmExit("您正在关闭本程序，请在关闭之前确定您的服务器已关闭！\r\n - 如没有关闭请去控制台关闭。"))
    return false;
  Exit(5);
  // Also false after a confirmed exit: the wait runs on the timer, and the process is ended in
  // Leave, not by the window closing.
  return false;
}

void Shell::OnQuitRequest() { Exit(5); }

}  // namespace vestrant
