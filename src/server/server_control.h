#pragma once
// Starting, watching, commanding and stopping the server: the launch routine,
// the console reader and status watcher, the command box, the orderly stop
// and the forced kill.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "base/worker_set.h"
#include "config/settings.h"
#include "platform/run_dir.h"
#include "server/command_history.h"
#include "server/console_process.h"
#include "server/console_text.h"

namespace vestrant {

inline constexpr std::string_view kCommandPlaceholder = "<输入指令到控制台，Enter键确定>";
inline constexpr std::string_view kPluginFile = "plugins/[MC]Vestrant.jar";
inline constexpr std::string_view kMultiLineCommandText =
    "\r\n[Vestrant] 指令中不能含有换行，请改为一行后再发送。\r\n";

// The launch line built from the launch settings.
std::string BuildLaunchCommandLine(const LaunchConfig& config);
// Empty when the memory sizes make a sound launch line; otherwise what is wrong.
std::string CheckMemorySizes(const LaunchConfig& config);

// Sees each whole console line the reader decoded (in the code page, with
// its line end), on the reader's thread, before it is interpreted and shown.
struct ConsoleLineFilter {
  // A launch: a new run of the server begins (GUI thread).
  std::function<void()> new_run;
  // False: the line is not shown.
  std::function<bool(std::string_view line)> keep;
};

class ServerControl {
 public:
  struct Timers {
    TickTimer& player_list;     // "玩家列表判断时钟"
    TickTimer& crash_watchdog;  // "重启机制时钟"
  };

  ServerControl(const RunDir& run_dir, Settings& settings, ConsoleProcess& console, ConsoleText& console_text,
                Ui& ui, Poster& poster, Clock& clock, Timers timers, std::string_view plugin_archive);
  // Waits for the worker threads; a server still running is ended first.
  ~ServerControl();
  ServerControl(const ServerControl&) = delete;
  ServerControl& operator=(const ServerControl&) = delete;

  // "开服" and every other launch. GUI thread.
  void Launch();
  // "关服".
  void Stop();
  // "强关".
  void ForceKill();

  // The command box "命令框".
  void OnCommandBoxFocus();
  void OnCommandBoxKey(int key_code);
  // Up, Down and Esc in the command box (kKeyUp, kKeyDown, kKeyEscape).
  void OnCommandBoxHistoryKey(int key);
  // "发送", and Enter in the command box. A text that cannot be one command
  // line stays in the box.
  void SendFromCommandBox();
  const CommandHistory& History() const { return history_; }

  // Whether the console caption says the server runs: it has been seen
  // running since the launch and no stop was asked since.
  bool StatusRunning() const { return status_running_; }

  // The crash watchdog follows "重启机制": armed with its label shown, or stopped.
  void ApplyCrashWatchdogRule();
  // Reads "OutEncoding" and "InEncoding" into the console's encodings; every
  // launch does, and a saved change takes effect with it at once.
  void ApplyEncodingSettings();

  // How long the reader pauses when the server is quiet, and how much one
  // read takes.
  static constexpr int kReaderPauseMs = 50;
  static constexpr std::size_t kReadSize = 260;
  static constexpr int kWatcherPauseMs = 80;

  // Waits until every worker thread has ended (tests).
  void JoinWorkers();
  // Sees every raw chunk the reader takes, on the reader's thread (the world
  // backup's wait for "save-all", tests and benchmarks). Set before a launch.
  void ObserveOutput(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }
  // The player list's filter of the replies to its queries. Set before a launch.
  void FilterLines(ConsoleLineFilter filter) { line_filter_ = std::move(filter); }

 private:
  void SetStatus(std::string_view caption);
  // The launch, step by step.
  // The status "启动中" and the buttons of a running server.
  void ShowStarting();
  // The companion plugin into "plugins".
  void DeployPlugin();
  // The custom line when one is saved, else the line built from the settings;
  // none when the settings cannot make one (the user has been told why).
  std::optional<std::string> ChooseCommandLine();
  // What the console shows before a custom line runs.
  void AnnounceCustomLine(const std::string& custom);
  // The settings checked and the line built from them, shown in the console.
  std::optional<std::string> AutomaticCommandLine();
  // The box and console text of a jar that is not set or not there.
  void ReportMissingJar(const LaunchConfig& cfg, const std::string& jar_path);
  // The box and console text of memory sizes that make no sound line.
  void ReportBadMemory(const std::string& problem);
  // "开服" and "关服" usable again after a refused launch.
  void EnableAfterRefusedLaunch();
  // The process started; a failed start is said in the console.
  void StartProcess(const std::string& command_line);
  void StartWorkers();
  void ReaderLoop(std::shared_ptr<platform::ChildProcess> child);
  // The decoded text without the lines the filter drops (reader thread).
  std::string FilteredText(std::string_view text) const;
  // A server that refuses the Java it runs on: a console line and a notice
  // naming the release it needs, once per run (reader thread).
  void NoteJavaTooOld(std::string_view text, bool& noted);
  void WatcherLoop(std::shared_ptr<platform::ChildProcess> child);

  const RunDir& run_dir_;
  Settings& settings_;
  ConsoleProcess& console_;
  ConsoleText& text_;
  Ui& ui_;
  Poster& poster_;
  Clock& clock_;
  Timers timers_;
  std::string_view plugin_archive_;
  WorkerSet workers_;
  bool status_running_ = false;
  CommandHistory history_;
  std::function<void(std::string_view)> observer_;
  ConsoleLineFilter line_filter_;
  // The Java of the running launch line (GUI thread).
  std::string launch_java_;
  // Set while the object lives; posted closures check it.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace vestrant
