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
#include "base/guarded_poster.h"
#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "base/worker_set.h"
#include "config/java_version.h"
#include "config/settings.h"
#include "platform/process_kill.h"
#include "platform/run_dir.h"
#include "server/command_history.h"
#include "server/console_process.h"
#include "server/console_text.h"

namespace vestrant {

inline constexpr std::string_view kCommandPlaceholder = "<输入指令到控制台，Enter键确定>";
inline constexpr std::string_view kPluginFile = "plugins/[MC]Vestrant.jar";
inline constexpr std::string_view kMultiLineCommandText = "\r\n[Vestrant] 指令中不能含有换行，请改为一行后再发送。\r\n";
// Where each launch records its server (process id and start time), so that
// "强关" can end a server an earlier run of the manager left behind.
inline constexpr std::string_view kPidFile = "vestrant.pid";
inline constexpr std::string_view kNotReadingText = "\r\n[开服器信息] 服务器没有读取输入，指令未能发送：";
inline constexpr std::string_view kNothingToKillText = "没有找到本程序启动且仍在运行的服务器，未关闭任何进程。";
inline constexpr std::string_view kForceKilledText = "已强制关闭服务器！服务器可能会有所损失！";
inline constexpr std::string_view kNotRunningCommandText = "\r\n[开服器信息] 服务器未运行，命令未发送。\r\n";
inline constexpr std::string_view kServerStoppedText = "\r\n[开服器信息] 服务器已关闭。\r\n";
// The player panel's caption once no server runs.
inline constexpr std::string_view kNoPlayersCaption = "玩家列表 (在线:0)";
// Beyond this a "vestrant.pid" is no record of ours.
inline constexpr std::size_t kPidFileLimit = 4096;

// "服务器仍在运行（进程 N），请先关闭它。"
std::string StillRunningText(std::int64_t pid);
// The console line of a server that ended without being asked to; a relaunch
// `relaunch_seconds` later when that is 0 or more. The code may be unknown.
std::string UnexpectedEndText(std::optional<int> exit_code, int relaunch_seconds);
// The home page's line of the server's state: "服务器状态：关闭", "……启动中",
// "……运行中", with the number online when it is known (not negative).
std::string HomeStateText(std::string_view status, int players_online);
// Why "强关" left the recorded process alone.
std::string NotEndedText(std::int64_t pid, platform::ServerCheck check);

// The launch line built from the launch settings.
std::string BuildLaunchCommandLine(const LaunchConfig& config);
// Empty when the memory sizes make a sound launch line; otherwise what is wrong.
std::string CheckMemorySizes(const LaunchConfig& config);

// Sees each whole console line the reader decoded (in the code page, with
// its line end), on the reader's thread, before it is interpreted and shown.
struct ConsoleLineFilter {
  // A launch: a new run of the server begins (GUI thread).
  std::function<void()> new_run;
  // What of the line is shown: all of it, its end (a part of its front
  // dropped), or nothing (an empty view).
  std::function<std::string_view(std::string_view line)> shown;
};

// Who asked for a launch: what goes wrong with the user's own is asked in a
// box; with an automatic one (the watchdogs, the tasks, the auto-start) it
// is said in the notice and the console, since no one may be there.
enum class LaunchOrigin { kUser, kAutomatic };

class ServerControl {
 public:
  struct Timers {
    TickTimer& player_list;     // "玩家列表判断时钟"
    TickTimer& crash_watchdog;  // "重启机制时钟"
  };

  ServerControl(const RunDir& run_dir, Settings& settings, ConsoleProcess& console, ConsoleText& console_text, Ui& ui,
                Poster& poster, Clock& clock, Timers timers, std::string_view plugin_archive);
  // Ends the worker threads without waiting for the server: a server that
  // still runs is left running (the exit asks it to stop first).
  ~ServerControl();
  ServerControl(const ServerControl&) = delete;
  ServerControl& operator=(const ServerControl&) = delete;

  // "开服" and every other launch. GUI thread. A relaunch keeps what the
  // console shows (`keep_console`): a crashed run's last lines are its evidence.
  void Launch(LaunchOrigin origin = LaunchOrigin::kUser, bool keep_console = false);
  // The release of the Java at a path, where the runtimes found know it (0:
  // unknown); the path's own name is the fallback.
  void SetJavaReleaseOf(std::function<int(const std::string&)> release_of) { java_release_of_ = std::move(release_of); }
  // "关服", the stop task: a stop the user asked for. Until the next launch the
  // crash watchdog does not bring it back.
  void Stop();
  // "强关": our own server, or else the one "vestrant.pid" records if it
  // still runs; whether one was ended. Until the next launch the crash
  // watchdog does not bring it back.
  bool ForceKill();

  // Sends one command line; a server that does not read its input gets it
  // refused, and the console says so. Whether it was taken.
  bool Send(std::string_view text);
  // The same for a query that is pointless to repeat while the last one
  // still waits to be written (the player list).
  bool SendQuery(std::string_view text);
  // Whether "stop" has been sent since the last launch.
  bool StopPending() const { return stop_pending_; }
  // The number of the last launch; the workers of an older one change nothing.
  unsigned LaunchNumber() const { return launch_no_; }

  // The command box "命令框".
  void OnCommandBoxFocus();
  void OnCommandBoxKey(int key_code);
  // Up, Down and Esc in the command box (kKeyUp, kKeyDown, kKeyEscape).
  void OnCommandBoxHistoryKey(int key);
  // "发送", and Enter in the command box. A text that cannot be one command
  // line stays in the box.
  void SendFromCommandBox();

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
  // How often a reader past the end of the output looks whether the server has ended.
  static constexpr int kExitPollMs = 200;

  // Waits until every worker thread has ended (tests).
  void JoinWorkers();
  bool AllWorkersDone() { return workers_.AllDone(); }
  // How many times the reader has looked for output, all launches together (tests).
  long ReaderPasses() const { return reader_passes_.load(); }
  // Sees every raw chunk the reader takes, on the reader's thread (the world
  // backup's wait for "save-all", tests and benchmarks). Set before a launch.
  void ObserveOutput(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }
  // Runs on the GUI thread once a launch whose server refused to run without
  // the EULA agreed to has ended. Until the next launch the crash watchdog
  // does not bring it back, and so the crash-loop guard never counts it.
  void OnEulaRefused(std::function<void()> handler) { eula_refused_ = std::move(handler); }
  // The player list's filter of the replies to its queries. Set before a launch.
  void FilterLines(ConsoleLineFilter filter) { line_filter_ = std::move(filter); }
  // Asked (GUI thread) when a server ends that nobody asked to stop: the
  // seconds until it is launched again, or -1 when it is not.
  void OnUnexpectedEnd(std::function<int()> handler) { unexpected_end_ = std::move(handler); }
  // The number online the player list shows; -1 when it is not known (GUI thread).
  void SetPlayersOnline(int count);

 private:
  void SetStatus(std::string_view caption);
  void ShowHomeState();
  // Whatever ended the server: the buttons, the player panel and the home
  // page as for no server, and the console says how it ended.
  void OnServerEnded(std::optional<int> exit_code);
  // The crash watchdog off until the next launch: the user ended the server.
  void DisarmCrashWatchdog();
  // The launch, step by step.
  // The status "启动中" and the buttons of a running server.
  void ShowStarting();
  // The companion plugin into "plugins".
  void DeployPlugin();
  // The custom line when one is saved, else the line built from the settings;
  // none when the settings cannot make one (the user has been told why).
  std::optional<std::string> ChooseCommandLine(bool keep_console);
  // What the console shows before a custom line runs.
  void AnnounceCustomLine(const std::string& custom);
  // The settings checked and the line built from them, shown in the console.
  std::optional<std::string> AutomaticCommandLine(bool keep_console);
  // The box and console text of a jar that is not set or not there.
  void ReportMissingJar(const LaunchConfig& cfg, const std::string& jar_path, bool keep_console);
  // The box and console text of memory sizes that make no sound line.
  void ReportBadMemory(const std::string& problem, bool keep_console);
  // A report replaces the console, or with `keep_console` follows it.
  void ShowReport(bool keep_console, const std::string& text);
  // Why a launch was refused: a box for the user's own launch, else the
  // notice and a console line.
  void Report(const std::string& text);
  // "开服" and "关服" usable again after a refused launch.
  void EnableAfterRefusedLaunch();
  // The process started; a failed start is said in the console.
  // False when the process could not be started.
  bool StartProcess(const std::string& command_line);
  // What the launch line and its Java tell of the run's console encoding.
  void NoteLaunchEncoding(const std::string& command_line);
  // The console's line on the encoding chosen, when there is a new one.
  void SayEncodingChosen();
  void StartWorkers();
  // The reader takes the server's output as fast as it comes and hands each
  // read to the interpreter, so a flood is never held up by the translation.
  struct Reads;
  void ReaderLoop(std::shared_ptr<platform::ChildProcess> child, std::shared_ptr<Reads> reads);
  void InterpreterLoop(std::shared_ptr<Reads> reads, unsigned launch);
  // Filters, interprets and shows decoded text (interpreter thread);
  // `java_watch` is this run's: each refusal of a Java too old is said once.
  void HandleText(std::string text, unsigned launch, JavaTooOldWatch& java_watch);
  // The decoded text without the lines the filter drops (interpreter thread).
  std::string FilteredText(std::string_view text) const;
  // A server that refuses the Java it runs on: a console line and a notice
  // naming the release it needs, once per run (interpreter thread).
  void NoteJavaTooOld(std::string_view text, unsigned launch, JavaTooOldWatch& watch);
  void NoteJavaTooOld(JavaTooOld refusal, unsigned launch);
  void WatcherLoop(std::shared_ptr<platform::ChildProcess> child, unsigned launch);
  // Posts `fn` to the GUI thread; dropped there when the object is gone or
  // a later launch has been made.
  void PostForLaunch(unsigned launch, std::function<void()> fn);
  void ShowPortInUse();
  // "vestrant.pid": the id and start time, then the server's executable.
  struct PidRecord {
    bool present = false;
    std::int64_t pid = 0;
    std::uint64_t started = 0;
    std::string image;
  };
  static PidRecord ReadPidRecord(const std::string& path);
  // Whether the record still names the server it was written for.
  platform::ServerCheck CheckRecord(const PidRecord& r) const;
  // The EULA refusal of the current launch was seen, or its server ended:
  // once both have happened the handler runs (GUI thread).
  void NoteEulaRefusal();
  void NoteLaunchEnded();
  void RecordServer(const platform::ChildProcess& child);
  void ForgetServer(std::int64_t pid);
  // Ends the recorded server when it is still ours; else `why_not` says why not.
  bool KillRecordedServer(std::string& why_not);
  bool SendLine(std::string_view text, bool unless_waiting);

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
  // GUI thread.
  unsigned launch_no_ = 0;
  bool stop_pending_ = false;
  // The user stopped or ended this launch's server (GUI thread).
  bool end_asked_ = false;
  int players_online_ = -1;
  std::function<int()> unexpected_end_;
  bool port_said_ = false;                     // this launch's port-in-use notice
  LaunchOrigin origin_ = LaunchOrigin::kUser;  // of the launch being made
  std::atomic<long> reader_passes_{0};
  CommandHistory history_;
  std::function<void(std::string_view)> observer_;
  ConsoleLineFilter line_filter_;
  std::function<void()> eula_refused_;
  // Of the current launch (GUI thread).
  bool eula_seen_ = false;
  bool launch_ended_ = false;
  // The Java of the running launch line (GUI thread).
  std::string launch_java_;
  // The last command line was the user's own (VestrantRun.txt).
  bool custom_line_ = false;
  std::function<int(const std::string&)> java_release_of_;
  // Revoked as the object goes: what it posted does nothing then, and the
  // workers give up.
  GuardedPoster guarded_{poster_};
};

}  // namespace vestrant
