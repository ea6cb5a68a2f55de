#pragma once
// The hang watchdog: a server whose process runs but that answers neither
// the status query nor the manager's own console queries for "HangMinutes"
// minutes is hung. It is said in the console and the notice window, and
// with "重启机制" checked the server is asked to stop, ended after
// kKillAfterMs if it does not, and launched again through the crash-loop guard.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tick_timer.h"

namespace vestrant {

inline constexpr int kDefaultHangMinutes = 3;
// Longer than a day is no watchdog.
inline constexpr int kMaxHangMinutes = 1440;

// "HangMinutes" as written: a whole number 0..kMaxHangMinutes ("0": off);
// none for anything else.
std::optional<int> ParseHangMinutes(std::string_view text);

// "服务器已N分钟没有响应状态查询和控制台查询，可能已卡死。"
std::string HungText(int minutes);

class HangWatchdog {
 public:
  struct Hooks {
    // The server's process runs.
    std::function<bool()> is_running;
    // "stop" has been sent since the launch (by anyone).
    std::function<bool()> stop_pending;
    std::function<void(std::string_view)> send;
    // Ends the manager's own server process (never one found otherwise);
    // whether it was ended.
    std::function<bool()> end_own_server;
    // A launch through the crash-loop guard (Watchdogs::AutomaticLaunch).
    std::function<bool()> automatic_launch;
    // "重启机制" checked.
    std::function<bool()> restart_enabled;
    std::function<void(std::string_view)> append_console;
    std::function<void(std::string_view)> notice;
    std::function<std::int64_t()> now_ms;
  };

  // `timer` is "卡死检测时钟" (kPeriodMs).
  HangWatchdog(TickTimer& timer, Hooks hooks);

  // Every launch: nothing has answered yet in this run.
  void NewRun();
  // The status query or a console query of the manager was answered.
  void Answered();
  // "HangMinutes" now in effect (0 = off).
  void SetMinutes(int minutes) { minutes_ = minutes; }
  int Minutes() const { return minutes_; }
  void Tick();
  // Declared hung in this run and not answered since.
  bool Hung() const { return hung_; }
  // Ending the hung server (a "stop" sent, a kill or relaunch to follow).
  bool Ending() const { return ending_; }

  static constexpr int kPeriodMs = 5000;
  // How long a hung server is given after "stop" before its process is ended.
  static constexpr std::int64_t kKillAfterMs = 30000;

 private:
  std::int64_t Now() const { return hooks_.now_ms ? hooks_.now_ms() : 0; }
  void Say(const std::string& text);

  TickTimer& timer_;
  Hooks hooks_;
  int minutes_ = kDefaultHangMinutes;
  // Whether anything answered in this run: a server that never did (one
  // that is still starting, or one whose port the query cannot reach with
  // its panel hidden) is not judged.
  bool answered_once_ = false;
  std::int64_t last_answer_ = 0;
  bool hung_ = false;
  bool ending_ = false;
  bool killed_ = false;
  std::int64_t stop_sent_ = 0;
};

}  // namespace vestrant
