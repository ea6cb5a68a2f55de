/*
 * Drives the main window's opacity, the colours of the navigation labels and the way out of the
 * program. Arrays parallel to kNavLabels hold the current mark and the click work, so a label is
 * first turned into its index by IndexOf. BeginCreated comes first and leaves the window invisible
 * and disabled; StartFadeIn or ShowAtOnce then brings it back. Both close paths ask the user and,
 * once confirmed, end in Exit.
 */
#include "app/shell.h"

namespace vestrant {

namespace {
constexpr int kFadeStep = 15;
constexpr int kFadeIntervalMs = 50;
constexpr int kFadeOutSleepMs = 40;
constexpr std::string_view kExitTitle = "Vestrant - 退出";
}  // namespace

Shell::Shell(Ui& ui, PageControl& pages, Clock& clock, TimerRegistry& timers, SendCommand send_command)
    : ui_(ui),
      pages_(pages),
      clock_(clock),
      send_command_(std::move(send_command)),
      fade_timer_(timers, "特效时钟", kFadeIntervalMs) {
  fade_timer_.SetHandler([this] { FadeTick(); });
}

// Gives -1 for a control that is no navigation label; callers test for it before casting to an
// unsigned index.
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

// With a step of 15 the level reaches 255 on the 17th tick, about 850 ms at 50 ms a tick. The
// window is enabled on that last tick, so it stays disabled while half visible.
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

// Without `force` this returns at once when no highlight shows, so repeated mouse moves over the
// surface cause no recolouring.
void Shell::ClearHover(bool force) {
  if (!highlight_showing_ && !force) return;
  for (std::size_t i = 0; i < kNavLabels.size(); ++i) {
    if (!current_[i]) ui_.SetFillColor(kNavLabels[i].id, kNormalColour);
  }
  highlight_showing_ = false;
}

void Shell::OnNavHover(ControlId label) {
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

// Runs 17 steps from 255 down to 15, about 680 ms of sleeps that block the caller. The last
// opacity set is 15, not 0; Exit hides the window itself.
void Shell::FadeOut() {
  for (int alpha = 255; alpha > 0; alpha -= kFadeStep) {
    clock_.SleepMs(kFadeOutSleepMs);
    ui_.SetOpacity(alpha);
  }
}

bool Shell::ConfirmExit(const char* text) {
  return ui_.MessageBox(text, std::string(kExitTitle), mb::kOkCancel | mb::kIconQuestion) == mb::kIdOk;
}

void Shell::Exit(ExitOrder order) {
  FadeOut();
  if (order.hide_first) ui_.SetVisible(kMainWindow, false);
  for (int i = 0; i < order.stops; ++i) send_command_("stop");
  if (!order.hide_first) ui_.SetVisible(kMainWindow, false);
  clock_.SleepMs(order.wait_ms);
  ui_.EndProcess(0);
}

void Shell::OnCloseControl() {
  ui_.Beep();
  if (!ConfirmExit("您正在关闭本程序，关闭本程序后服务器可能将不会正常关闭。\r\n - 请务必先停止服务器再关闭本程序")) return;
  Exit({.hide_first = true, .stops = 6, .wait_ms = 5000});
}

bool Shell::OnCloseQuery() {
  if (!ConfirmExit("您正在关闭本程序，请在关闭之前确定您的服务器已关闭！\r\n - 如没有关闭请去控制台关闭。")) return false;
  Exit({.hide_first = false, .stops = 5, .wait_ms = 6000});
  return false;
}

}  // namespace vestrant
