/*
 * Watches for a server that has answered at least once in its run and then stays silent for the
 * set number of minutes. Tick moves through the stages: report the hang, send "stop", end the
 * process if it outlasts the wait, and launch again once it is gone. NewRun resets these stages
 * and Answered restarts the silence.
 */
#include "server/hang_watchdog.h"

#include <utility>

namespace vestrant {

std::optional<int> ParseHangMinutes(std::string_view text) {
  // Four digits at most keep the sum below within an int; signs and blanks are refused, while
  // "0015" gives 15.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  if (v > kMaxHangMinutes) return std::nullopt;
  return v;
}

std::string HungText(int minutes) {
  return "服务器已" + std::to_string(minutes) + "分钟没有响应状态查询和控制台查询，可能已卡死。";
}

HangWatchdog::HangWatchdog(TickTimer& timer, Hooks hooks) : timer_(timer), hooks_(std::move(hooks)) {
  timer_.SetHandler([this] { Tick(); });
}

void HangWatchdog::NewRun() {
  // Until the first answer no silence counts as a hang, so a slow start isn't stopped.
  answered_once_ = false;
  hung_ = false;
  ending_ = false;
  killed_ = false;
  last_answer_ = Now();
}

void HangWatchdog::Answered() {
  answered_once_ = true;
  last_answer_ = Now();
  // Once the stop is sent, a late answer no longer calls it off.
  if (hung_ && !ending_) {
    hung_ = false;
    Say("服务器已恢复响应。");
  }
}

void HangWatchdog::Say(const std::string& text) {
  if (hooks_.append_console) hooks_.append_console("\r\n[开服器信息] " + text + "\r\n");
  if (hooks_.notice) hooks_.notice(text);
}

void HangWatchdog::Tick() {
  const std::int64_t now = Now();
  if (!hooks_.is_running()) {
    if (!ending_) return;
    // The hung server is gone: it comes back once, through the guard (unless
    // something launched it meanwhile, which NewRun would have seen).
    ending_ = false;
    hung_ = false;
    // Asked again here, so switching the restart off during the stop still prevents the launch.
    if (hooks_.restart_enabled && hooks_.restart_enabled()) hooks_.automatic_launch();
    return;
  }
  if (ending_) {
    if (!killed_ && now - stop_sent_ >= kKillAfterMs) {
      killed_ = true;
      Say("服务器在停止指令后" + std::to_string(kKillAfterMs / 1000) + "秒内仍未关闭，已结束服务器进程。");
      if (hooks_.end_own_server) hooks_.end_own_server();
    }
    return;
  }
  if (minutes_ <= 0 || !answered_once_ || hung_) return;
  // A server the user or a task is stopping is left to its stop.
  if (hooks_.stop_pending && hooks_.stop_pending()) return;
  // Widened before multiplying; 5 minutes are 300000 ms.
  if (now - last_answer_ < static_cast<std::int64_t>(minutes_) * 60000) return;
  hung_ = true;
  const bool restart = hooks_.restart_enabled && hooks_.restart_enabled();
  Say(HungText(minutes_) + (restart ? "正在关闭并重新启动服务器。" : "可开启自动重启机制以自动重启卡死的服务器。"));
  // Without the restart only the notice is given; `hung_` keeps it from repeating until an answer
  // or a new run.
  if (!restart) return;
  ending_ = true;
  killed_ = false;
  stop_sent_ = now;
  hooks_.send("stop");
}

}  // namespace vestrant
