#pragma once
// A server that will not run before the user agrees to the EULA: its exit
// is not a crash, and the user is asked whether to agree and start again.
#include <functional>
#include <string>
#include <string_view>

#include "base/tick_timer.h"
#include "base/ui.h"
#include "platform/run_dir.h"

namespace vestrant {

// What a server prints, in any log form, before it exits for want of the agreement.
inline constexpr std::string_view kEulaRefusalLine = "You need to agree to the EULA in order to run the server";
inline constexpr std::string_view kEulaFile = "eula.txt";
inline constexpr std::string_view kEulaQuestion =
    "服务器需要您同意 Minecraft 最终用户许可协议（EULA）后才能运行。\r\n协议全文：https://aka.ms/MinecraftEULA\r\n"
    "是否同意协议并启动服务器？";
inline constexpr std::string_view kEulaDeclinedText = "未同意 EULA，服务器未启动。";

// eula.txt with "eula=true": in an existing file the value of each "eula"
// line is replaced and every other byte kept; a file without one gets the
// line at its end, in the file's own line ends; no file (`existing` null)
// gets the form a server writes, with `line_end`.
std::string AgreedEulaText(const std::string* existing, std::string_view line_end);

class EulaPrompt {
 public:
  struct Hooks {
    // Starts the server as "开服" does.
    std::function<void()> launch;
    // A line for the console "信息EX".
    std::function<void(std::string_view)> append_console;
  };

  // The question is asked from the tick of its own timer, which joins
  // `timers`; it belongs with the timers that act on the server by
  // themselves, which hold back while a message box is open, so that it
  // never opens inside another box and never while the program exits.
  EulaPrompt(const RunDir& run_dir, Ui& ui, TimerRegistry& timers, Hooks hooks);

  // The server has exited because the EULA is not agreed to: the question
  // comes with the next tick of the timer.
  void OnRefused() { ask_timer_.Start(); }
  // "EULA询问时钟".
  TickTimer& AskTimer() { return ask_timer_; }
  bool QuestionWaiting() const { return ask_timer_.Running(); }

  static constexpr int kAskDelayMs = 100;

 private:
  void Ask();
  bool Agree();

  const RunDir& run_dir_;
  Ui& ui_;
  Hooks hooks_;
  TickTimer ask_timer_;
};

}  // namespace vestrant
