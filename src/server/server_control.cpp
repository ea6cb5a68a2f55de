#include "server/server_control.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

#include "base/bytes.h"
#include "base/window_spec.h"
#include "base/command_line.h"
#include "config/java_choice.h"
#include "config/java_version.h"
#include "platform/fs.h"
#include "platform/process_kill.h"
#include "server/console_output.h"
#include "config/settings_controls.h"
#include "server/console_page.h"

namespace vestrant {

namespace {

constexpr std::string_view kMissingAdviceHead =
    "不存在！\r\n解决方法：\r\n - 先确认服务端是否存在\r\n - 不存在的话请去资源中心下载一个服务端\r\n - "
    "最后单击主界面的运行按钮即可！\r\n";
constexpr std::string_view kMissingAdviceTail =
    "错误：无法找到服务端文件！解决方法如下：\r\n - 如果您已有服务端，请去系统设置界面设置服务端名\r\n - "
    "如果您没有，请先去资源中心或网络上获取服务端。";

bool IsPositiveDecimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return ToInt(text) > 0;
}

// "stop" as a user types it: any case, blanks around it, a leading "/".
bool IsStopCommand(std::string_view command) {
  std::string_view word = TrimBlanks(command);
  if (!word.empty() && word.front() == '/') word.remove_prefix(1);
  return EqualsIgnoreCaseAscii(word, "stop");
}

}  // namespace

std::string BuildLaunchCommandLine(const LaunchConfig& config) {
  std::string line;
  line += '"';
  line += config.java;
  line += '"';
  line += " -Xms";
  line += config.xmx2;
  line += "M -Xmx";
  line += config.xmx1;
  line += "M ";
  line += "-Djline.terminal=jline.UnsupportedTerminal ";
  line += "-jar ";
  // A name with blanks stays one word for Java.
  line += config.name.empty() ? std::string() : QuoteCommandArgument(config.name);
  return line;
}

std::string CheckMemorySizes(const LaunchConfig& config) {
  if (!IsPositiveDecimal(config.xmx1)) {
    return "最大内存的值“" + config.xmx1 + "”不是大于0的整数（单位MB）";
  }
  if (!IsPositiveDecimal(config.xmx2)) {
    return "最小内存的值“" + config.xmx2 + "”不是大于0的整数（单位MB）";
  }
  if (ToInt(config.xmx2) > ToInt(config.xmx1)) {
    return "最小内存（" + config.xmx2 + "MB）大于最大内存（" + config.xmx1 + "MB）";
  }
  return {};
}

ServerControl::ServerControl(const RunDir& run_dir, Settings& settings, ConsoleProcess& console,
                             ConsoleText& console_text, Ui& ui, Poster& poster, Clock& clock, Timers timers,
                             std::string_view plugin_archive)
    : run_dir_(run_dir),
      settings_(settings),
      console_(console),
      text_(console_text),
      ui_(ui),
      poster_(poster),
      clock_(clock),
      timers_(timers),
      plugin_archive_(plugin_archive) {}

ServerControl::~ServerControl() {
  // The reader and the watcher notice within one pause; the server runs on.
  guarded_.Revoke();
  JoinWorkers();
}

void ServerControl::JoinWorkers() { workers_.JoinAll(); }

void ServerControl::SetStatus(std::string_view caption) {
  status_running_ = caption == kStatusRunning;
  ui_.SetText(console_page::kStatus, std::string(caption));
  ShowHomeState();
}

std::string HomeStateText(std::string_view status, int players_online) {
  if (status == kStatusRunning) {
    std::string text = "服务器状态：运行中";
    if (players_online >= 0) text += "（在线:" + std::to_string(players_online) + "）";
    return text;
  }
  return status == kStatusStarting ? "服务器状态：启动中" : "服务器状态：关闭";
}

void ServerControl::ShowHomeState() {
  ui_.SetText(settings_ui::kServerState, HomeStateText(ui_.Text(console_page::kStatus), players_online_));
}

void ServerControl::SetPlayersOnline(int count) {
  if (count == players_online_) return;
  players_online_ = count;
  ShowHomeState();
}

std::string UnexpectedEndText(std::optional<int> exit_code, int relaunch_seconds) {
  std::string text = "\r\n[开服器信息] 服务器意外退出（退出代码 ";
  text += exit_code ? std::to_string(*exit_code) : std::string("未知");
  text += "）";
  if (relaunch_seconds >= 0) text += "，" + std::to_string(relaunch_seconds) + " 秒后自动重启";
  return text + "。\r\n";
}

void ServerControl::DeployPlugin() {
  const std::string dir = run_dir_.File("plugins");
  if (!platform::IsDirectory(dir)) platform::MakeDirectory(dir);
  platform::WriteFileAtomic(run_dir_.File(kPluginFile), plugin_archive_);
}

void ServerControl::ApplyCrashWatchdogRule() {
  if (settings_.Guard().crash_restart) {
    timers_.crash_watchdog.Start();
    ui_.SetVisible(settings_ui::kCrashRestartRunning, true);
  } else {
    timers_.crash_watchdog.Stop();
    ui_.SetVisible(settings_ui::kCrashRestartRunning, false);
  }
}

void ServerControl::ApplyEncodingSettings() {
  console_.Encoding().SetModes(ParseConsoleEncodingMode(settings_.Read(setting::kOutEncoding)),
                               ParseConsoleEncodingMode(settings_.Read(setting::kInEncoding)));
}

void ServerControl::Launch(LaunchOrigin origin, bool keep_console) {
  origin_ = origin;
  workers_.ReapFinished();
  // A second server in the same folder would fight the first over its worlds.
  if (console_.IsRunning()) {
    text_.Append("\r\n[开服器信息] 服务器已经在运行中，不能重复开启。如需重新开启，请先关闭服务器。\r\n");
    return;
  }
  // One an earlier run of the manager left behind.
  if (const PidRecord r = ReadPidRecord(run_dir_.File(kPidFile)); CheckRecord(r) == platform::ServerCheck::kServer) {
    text_.Append("\r\n[开服器信息] " + StillRunningText(r.pid) + "\r\n");
    return;
  }
  end_asked_ = false;
  players_online_ = -1;
  ShowStarting();
  DeployPlugin();
  timers_.player_list.Start();
  ApplyEncodingSettings();
  if (line_filter_.new_run) line_filter_.new_run();
  const std::optional<std::string> command_line = ChooseCommandLine(keep_console);
  if (!command_line) {
    EnableAfterRefusedLaunch();
    return;
  }
  const std::vector<std::string> words = SplitCommandLine(*command_line);
  launch_java_ = words.empty() ? std::string() : words.front();
  if (StartProcess(*command_line)) {
    // A jar that does not say which Java it needs keeps the one that started it.
    if (!custom_line_) NoteJavaStartedServer(settings_, settings_.Launch().java, settings_.Launch().name);
    NoteLaunchEncoding(*command_line);
  }
  StartWorkers();
  ApplyCrashWatchdogRule();
}

void ServerControl::ShowStarting() {
  SetStatus(kStatusStarting);
  ui_.SetEnabled(console_page::kStart, false);
  ui_.SetEnabled(console_page::kStop, true);
  ui_.SetEnabled(console_page::kKill, true);
}

std::optional<std::string> ServerControl::ChooseCommandLine(bool keep_console) {
  std::string custom = settings_.ReadCustomArgs();
  custom_line_ = !custom.empty();
  if (!custom.empty()) {
    AnnounceCustomLine(custom);
    return custom;
  }
  return AutomaticCommandLine(keep_console);
}

void ServerControl::AnnounceCustomLine(const std::string& custom) {
  text_.Append("成功获取至用户所设置的自定义启动参数。\r\n");
  text_.Append("用户自定义的启动参数为：\r\n" + custom + "\r\n");
  text_.Append("自定义参数开服器将忽略所有自动选项，直接由此参数直接启动服务器。\r\n");
  text_.Append("正在运行自定义参数........\r\n");
  text_.Append("正在启动服务器,如果长期无响应请重新启动服务器或确认自定义参数......\r\n");
}

std::optional<std::string> ServerControl::AutomaticCommandLine(bool keep_console) {
  settings_.LoadLaunchConfig();
  const LaunchConfig& cfg = settings_.Launch();
  const std::string jar_path = run_dir_.Path() + std::string(platform::PathSeparator()) + cfg.name;
  if (cfg.name.empty() || !platform::PathExists(jar_path)) {
    ReportMissingJar(cfg, jar_path, keep_console);
    return std::nullopt;
  }
  if (std::string problem = CheckMemorySizes(cfg); !problem.empty()) {
    ReportBadMemory(problem, keep_console);
    return std::nullopt;
  }
  if (keep_console) {
    text_.Append("\r\n正在检测所需信息.....\r\n");
  } else {
    text_.Set("正在检测所需信息.....\r\n");
  }
  text_.Append(" - java文件路径：" + cfg.java + "\r\n");
  text_.Append(" - 服务端文件名：" + cfg.name + "\r\n");
  text_.Append(" - 最大内存：" + cfg.xmx1 + "\r\n");
  text_.Append(" - 最小内存：" + cfg.xmx2 + "\r\n");
  text_.Append("\r\n已将开服器辅助插件装载到服务器........");
  std::string command_line = BuildLaunchCommandLine(cfg);
  text_.Append("\r\n启动服务器参数：" + command_line + "\r\n\r\n");
  text_.Append("正在启动服务器,如果长期无响应请重新启动服务器......\r\n");
  return command_line;
}

void ServerControl::ReportMissingJar(const LaunchConfig& cfg, const std::string& jar_path, bool keep_console) {
  // The console first: whatever runs while the box is open (a launch held
  // back) writes below it.
  if (cfg.name.empty()) {
    ShowReport(keep_console,
               "用户设置的" + jar_path + std::string(kMissingAdviceHead) + std::string(kMissingAdviceTail));
    Report(
        "无法找到服务端文件！解决方法如下：\r\n - 如果您已有服务端，请去系统设置界面设置服务端名\r\n - "
        "如果您没有，请先去资源中心或网络上获取服务端。");
    return;
  }
  ShowReport(keep_console,
             "用户设置的" + jar_path + std::string(kMissingAdviceHead) + " " + std::string(kMissingAdviceTail));
  Report("开启服务器失败！原因是：\r\n服务器目录下的\"" + cfg.name +
         "\"未找到，请确认您的服务端是否存在.详情看控制台！");
}

void ServerControl::ReportBadMemory(const std::string& problem, bool keep_console) {
  ShowReport(keep_console, "开启服务器失败：" + problem +
                               "。\r\n最大内存和最小内存都必须是大于0的整数（单位MB），"
                               "且最小内存不能大于最大内存。请去系统设置界面修改后再开启服务器。\r\n");
  Report("开启服务器失败！原因是：\r\n" + problem + "。\r\n请去系统设置界面修改内存设置。详情看控制台！");
}

void ServerControl::ShowReport(bool keep_console, const std::string& text) {
  // Under what a crashed run printed, which is kept.
  if (keep_console) {
    text_.Append("\r\n" + text + "\r\n");
  } else {
    text_.Set(text);
  }
}

void ServerControl::Report(const std::string& text) {
  if (origin_ == LaunchOrigin::kUser) {
    ui_.MessageBox(text, "", mb::kIconError);
    return;
  }
  // No one may be there to close a box, and what launched waits for nobody.
  text_.Append("\r\n[开服器信息] " + text + "\r\n");
  ui_.ShowNotice(text);
}

void ServerControl::EnableAfterRefusedLaunch() {
  // A launch made while the refusal's box was open has set the buttons for its server.
  if (console_.IsRunning()) return;
  ui_.SetEnabled(console_page::kStart, true);
  ui_.SetEnabled(console_page::kStop, true);
}

bool ServerControl::StartProcess(const std::string& command_line) {
  if (!console_.Start(command_line, run_dir_.Path(), 0)) {
    // The start itself failed: say so instead of leaving the console silent.
    text_.Append("[开服器信息] 无法启动服务器进程，请确认java路径、服务端文件名或自定义参数是否正确。\r\n");
    return false;
  }
  return true;
}

void ServerControl::NoteLaunchEncoding(const std::string& command_line) {
  int release = java_release_of_ ? java_release_of_(launch_java_) : 0;
  if (release <= 0) release = JavaReleaseFromPath(launch_java_);
  console_.Encoding().NoteLaunch(command_line, release);
  SayEncodingChosen();
}

void ServerControl::SayEncodingChosen() {
  const std::string notice = console_.Encoding().TakeNotice();
  if (!notice.empty()) text_.Append("\r\n" + notice + "\r\n");
}

void ServerControl::StartWorkers() {
  std::shared_ptr<platform::ChildProcess> child = console_.Current();
  const unsigned launch = ++launch_no_;
  stop_pending_ = false;
  port_said_ = false;
  eula_seen_ = false;
  launch_ended_ = false;
  if (child) RecordServer(*child);
  auto reads = std::make_shared<Reads>();
  workers_.Spawn([this, child, reads] { ReaderLoop(child, reads); });
  workers_.Spawn([this, reads, launch] { InterpreterLoop(reads, launch); });
  workers_.Spawn([this, child, launch] { WatcherLoop(child, launch); });
}

void ServerControl::PostForLaunch(unsigned launch, std::function<void()> fn) {
  guarded_.Post([this, launch, fn = std::move(fn)] {
    if (launch == launch_no_) fn();
  });
}

void ServerControl::RecordServer(const platform::ChildProcess& child) {
  const std::uint64_t started = platform::ProcessStartTime(child.Pid());
  if (started == 0) return;  // gone already
  const std::string path = run_dir_.File(kPidFile);
  // A record of a server that still runs stays: it is the only way to end it.
  const PidRecord old = ReadPidRecord(path);
  if (old.pid != child.Pid() && CheckRecord(old) == platform::ServerCheck::kServer) {
    text_.Append("\r\n[开服器信息] " + StillRunningText(old.pid) + "\r\n");
    return;
  }
  platform::WriteFileAtomic(path, std::to_string(child.Pid()) + " " + std::to_string(started) + "\r\n" +
                                      platform::ProcessImage(child.Pid()) + "\r\n");
}

ServerControl::PidRecord ServerControl::ReadPidRecord(const std::string& path) {
  std::string text;
  PidRecord r;
  if (!platform::ReadRunDirFile(path, text, kPidFileLimit)) return r;
  const std::size_t line_end = text.find("\r\n");
  const std::string first = text.substr(0, line_end);
  const std::size_t blank = first.find(' ');
  if (blank == std::string::npos) return r;
  r.present = true;
  r.pid = ToInt(first.substr(0, blank));
  r.started = std::strtoull(first.c_str() + blank + 1, nullptr, 10);
  if (line_end != std::string::npos) {
    const std::size_t image_end = text.find("\r\n", line_end + 2);
    if (image_end != std::string::npos) r.image = text.substr(line_end + 2, image_end - line_end - 2);
  }
  return r;
}

platform::ServerCheck ServerControl::CheckRecord(const PidRecord& r) const {
  if (!r.present) return platform::ServerCheck::kGone;
  // A record without its program (an older one) is taken as one of another.
  return platform::CheckServerProcess(r.pid, r.started, run_dir_.Path(), r.image);
}

std::string StillRunningText(std::int64_t pid) {
  return "服务器仍在运行（进程 " + std::to_string(pid) + "），请先关闭它。";
}

std::string NotEndedText(std::int64_t pid, platform::ServerCheck check) {
  const std::string id = "进程 " + std::to_string(pid);
  const std::string tail = "，未关闭任何进程。";
  switch (check) {
    case platform::ServerCheck::kServer:
      return "无法结束服务器（" + id + "）" + tail;
    case platform::ServerCheck::kInvalidPid:
      return "服务器记录文件 vestrant.pid 中的进程号（" + std::to_string(pid) + "）无效" + tail;
    case platform::ServerCheck::kGone:
      return std::string(kNothingToKillText);
    case platform::ServerCheck::kOtherUser:
      return "记录的" + id + "属于其他用户，不是本程序启动的服务器" + tail;
    case platform::ServerCheck::kOtherDirectory:
      return "记录的" + id + "不在服务器目录中运行，不是本程序启动的服务器" + tail;
    case platform::ServerCheck::kOtherProgram:
      return "记录的" + id + "运行的不是启动服务器时的程序，不是本程序启动的服务器" + tail;
    case platform::ServerCheck::kUnreadable:
      return "无法确认记录的" + id + "是否为本程序启动的服务器" + tail;
  }
  return std::string(kNothingToKillText);
}

void ServerControl::ForgetServer(std::int64_t pid) {
  const std::string path = run_dir_.File(kPidFile);
  if (ReadPidRecord(path).pid == pid) platform::RemoveFile(path);
}

bool ServerControl::KillRecordedServer(std::string& why_not) {
  const std::string path = run_dir_.File(kPidFile);
  const PidRecord r = ReadPidRecord(path);
  const platform::ServerCheck check = CheckRecord(r);
  if (check != platform::ServerCheck::kServer) {
    why_not = r.present ? NotEndedText(r.pid, check) : std::string(kNothingToKillText);
    // A record of a process that is gone is of no use any more.
    if (check == platform::ServerCheck::kGone || check == platform::ServerCheck::kInvalidPid) {
      platform::RemoveFile(path);
    }
    return false;
  }
  if (!platform::KillProcessAndDescendants(r.pid, r.started)) {
    why_not = NotEndedText(r.pid, check);
    return false;
  }
  platform::RemoveFile(path);
  return true;
}

// The reads on their way from the reader to the interpreter, in order. An
// empty one says the server went quiet (an unfinished line may be shown).
struct ServerControl::Reads {
  // Beyond this much waiting the reader waits too.
  static constexpr std::size_t kMaxBytes = 8u << 20;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> chunks;
  std::size_t bytes = 0;
  bool ended = false;
  bool taker_waits = false;  // the interpreter sleeps until told

  // False when the reader should give up (the control is going away).
  bool Push(std::string chunk, const GuardedPoster& owner) {
    std::unique_lock<std::mutex> lock(mutex);
    while (bytes > kMaxBytes) {
      if (!owner.Alive()) return false;
      changed.wait_for(lock, std::chrono::milliseconds(kReaderPauseMs));
    }
    bytes += chunk.size();
    chunks.push_back(std::move(chunk));
    if (taker_waits) changed.notify_all();
    return true;
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    changed.notify_all();
  }
};

void ServerControl::ReaderLoop(std::shared_ptr<platform::ChildProcess> child, std::shared_ptr<Reads> reads) {
  bool quiet_said = false;
  while (child && guarded_.Alive()) {
    // A server that writes fast is read again at once while output waits; a
    // quiet one is waited for, a pause at a time.
    ++reader_passes_;
    std::optional<std::string> got = child->TryRead(kReadSize);
    if (!got) {
      if (child->WaitReadable(kReaderPauseMs)) continue;
      if (!quiet_said) quiet_said = reads->Push(std::string(), guarded_);
      // Nothing came: a server that is gone (its output held open by a
      // process it started) is done with.
      if (!child->IsRunning()) break;
      continue;
    }
    std::string chunk = std::move(*got);
    if (chunk.empty()) {
      // The end of the output. A server may run on without it (its output
      // sent elsewhere): nothing more to read, so wait for its end instead.
      reads->End();
      while (guarded_.Alive() && !child->WaitExit(kExitPollMs)) {
      }
      return;
    }
    quiet_said = false;
    if (observer_) observer_(chunk);
    if (!reads->Push(std::move(chunk), guarded_)) break;
  }
  reads->End();
}

void ServerControl::InterpreterLoop(std::shared_ptr<Reads> reads, unsigned launch) {
  // Whole lines in the code page, from the server's bytes.
  ConsoleDecoder decoder(console_.Encoding());
  bool flushed = false;
  JavaTooOldWatch java_too_old;
  for (;;) {
    std::deque<std::string> batch;
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(reads->mutex);
      reads->taker_waits = true;
      reads->changed.wait(lock, [&] { return !reads->chunks.empty() || reads->ended; });
      reads->taker_waits = false;
      batch.swap(reads->chunks);
      reads->bytes = 0;
      ended = reads->ended;
      reads->changed.notify_all();
    }
    for (const std::string& chunk : batch) {
      if (!guarded_.Alive()) return;
      if (chunk.empty()) {
        // A line it left unfinished (a prompt) is shown once it is quiet.
        if (decoder.HasPending() && !flushed) {
          HandleText(decoder.Flush(), launch, java_too_old);
          flushed = true;
        }
        continue;
      }
      flushed = false;
      if (chunk == "\b") continue;
      std::string text;
      decoder.Feed(chunk, text);
      HandleText(std::move(text), launch, java_too_old);
    }
    if (ended) break;
  }
  // Whatever the server wrote before it went is still shown.
  if (guarded_.Alive()) HandleText(decoder.Finish(), launch, java_too_old);
}

void ServerControl::HandleText(std::string text, unsigned launch, JavaTooOldWatch& java_watch) {
  if (text.empty()) return;
  if (!console_.Encoding().Decided()) console_.Encoding().NoteJavaRelease(JavaReleaseInStartupText(text));
  SayEncodingChosen();
  NoteJavaTooOld(text, launch, java_watch);
  if (line_filter_.shown) text = FilteredText(text);
  ChunkResult r = InterpretChunk(text, platform::NativeLineEnd());
  // The box is the GUI thread's; reading goes on meanwhile, so a server
  // that runs on is never held up by a full pipe.
  if (r.port_in_use) PostForLaunch(launch, [this] { ShowPortInUse(); });
  if (r.eula_refused) PostForLaunch(launch, [this] { NoteEulaRefusal(); });
  if (r.stopping) {
    PostForLaunch(launch, [this] {
      if (launch_ended_) return;  // the end has set the buttons already
      ui_.SetEnabled(console_page::kStart, true);
      ui_.SetEnabled(console_page::kStop, true);
    });
  }
  if (r.show) text_.AppendServer(r.text);
}

void ServerControl::OnServerEnded(std::optional<int> exit_code) {
  SetStatus(kStatusStopped);
  ui_.SetEnabled(console_page::kStart, true);
  ui_.SetEnabled(console_page::kStop, false);
  ui_.SetEnabled(console_page::kKill, false);
  ui_.SetItems(console_page::kPlayers, {});
  ui_.SetText(console_page::kPlayersCaption, std::string(kNoPlayersCaption));
  SetPlayersOnline(-1);
  // The EULA's question says why that one ended.
  if (eula_seen_) return;
  if (end_asked_ || stop_pending_) {
    text_.Append(std::string(kServerStoppedText));
    return;
  }
  text_.Append(UnexpectedEndText(exit_code, unexpected_end_ ? unexpected_end_() : -1));
}

void ServerControl::DisarmCrashWatchdog() {
  timers_.crash_watchdog.Stop();
  ui_.SetVisible(settings_ui::kCrashRestartRunning, false);
}

void ServerControl::NoteEulaRefusal() {
  if (eula_seen_) return;
  eula_seen_ = true;
  // The exit that follows is the server's answer, not a crash: nothing
  // brings it back (a relaunch wait already running finds the watchdog off).
  DisarmCrashWatchdog();
  if (launch_ended_ && eula_refused_) eula_refused_();
}

void ServerControl::NoteLaunchEnded() {
  if (launch_ended_) return;
  launch_ended_ = true;
  if (eula_seen_ && eula_refused_) eula_refused_();
}

void ServerControl::ShowPortInUse() {
  if (!launch_ended_) {
    ui_.SetEnabled(console_page::kStart, true);
    ui_.SetEnabled(console_page::kStop, true);
  }
  // Said once a launch, however often the server says it; a notice, not a
  // box: the server's output never waits for a person, nor makes the
  // watchdogs wait.
  if (port_said_) return;
  port_said_ = true;
  text_.Append("\r\n[开服器信息] " + std::string(kPortInUseMessage) + "\r\n");
  ui_.ShowNotice(std::string(kPortInUseMessage));
}

std::string ServerControl::FilteredText(std::string_view text) const {
  std::string kept;
  kept.reserve(text.size());
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1);
    kept.append(line_filter_.shown(line));
    text.remove_prefix(line.size());
  }
  return kept;
}

void ServerControl::NoteJavaTooOld(std::string_view text, unsigned launch, JavaTooOldWatch& watch) {
  for (JavaTooOld& refusal : watch.Feed(text)) NoteJavaTooOld(std::move(refusal), launch);
}

void ServerControl::NoteJavaTooOld(JavaTooOld refusal, unsigned launch) {
  PostForLaunch(launch, [this, refusal = std::move(refusal)] {
    const std::string notice = RequiredJavaNotice(refusal, launch_java_);
    text_.Append("\r\n[开服器信息] " + notice + "\r\n");
    ui_.ShowNotice(notice);
  });
}

void ServerControl::WatcherLoop(std::shared_ptr<platform::ChildProcess> child, unsigned launch) {
  while (child && child->IsRunning()) {
    if (!guarded_.Alive()) return;  // going away: the server runs on, unseen
    PostForLaunch(launch, [this] {
      if (!status_running_) SetStatus(kStatusRunning);
    });
    clock_.SleepMs(kWatcherPauseMs);
  }
  const std::int64_t pid = child ? child->Pid() : 0;
  const std::optional<int> exit_code = child ? child->ExitCode() : std::nullopt;
  guarded_.Post([this, launch, pid, exit_code] {
    if (pid > 0) ForgetServer(pid);
    if (launch != launch_no_) return;  // a later launch's state is not ours to change
    OnServerEnded(exit_code);
    NoteLaunchEnded();
  });
}

bool ServerControl::SendLine(std::string_view text, bool unless_waiting) {
  switch (SendCommand(console_, text, unless_waiting)) {
    case SendResult::kNotOneLine:
      return false;
    case SendResult::kNotReading:
      text_.Append(std::string(kNotReadingText) + std::string(text) + "\r\n");
      return false;
    case SendResult::kQueued:
    case SendResult::kNoServer:
    case SendResult::kAlreadyWaiting:
      break;
  }
  if (text == "stop") stop_pending_ = true;
  return true;
}

bool ServerControl::Send(std::string_view text) { return SendLine(text, false); }

bool ServerControl::SendQuery(std::string_view text) { return SendLine(text, true); }

void ServerControl::Stop() {
  SetStatus(kStatusStopped);
  ui_.SetItems(console_page::kPlayers, {});
  Send("stop");
  ui_.SetEnabled(console_page::kStart, true);
  end_asked_ = true;
  // What the user stopped stays stopped; a relaunch wait already running finds the watchdog off.
  DisarmCrashWatchdog();
}

bool ServerControl::ForceKill() {
  int answer = ui_.MessageBox("强制关闭服务器可能会使服务器有所损失，请谨慎选择。", "", mb::kYesNo | mb::kIconWarning);
  if (answer != mb::kIdYes) return false;
  // Our own server, with every process it started; else the one an earlier
  // run recorded, if it still runs. Never a program found by its name only.
  auto child = console_.Current();
  std::string why_not = std::string(kNothingToKillText);
  const bool ended = child && child->IsRunning() ? child->Terminate() : KillRecordedServer(why_not);
  if (!ended) {
    ui_.MessageBox(why_not, "", mb::kIconInformation);
    return false;
  }
  // What the user has just ended is not brought back before the next launch.
  end_asked_ = true;
  DisarmCrashWatchdog();
  ui_.MessageBox(std::string(kForceKilledText), "", mb::kIconInformation);
  return true;
}

void ServerControl::OnCommandBoxFocus() {
  if (ui_.Text(console_page::kCommandBox) == kCommandPlaceholder) ui_.SetText(console_page::kCommandBox, "");
}

void ServerControl::OnCommandBoxKey(int key_code) {
  if (key_code == 13) SendFromCommandBox();
}

void ServerControl::OnCommandBoxHistoryKey(int key) {
  std::optional<std::string> text;
  if (key == kKeyUp) text = history_.Older();
  if (key == kKeyDown) text = history_.Newer();
  if (key == kKeyEscape) text = std::string();
  if (text) ui_.SetText(console_page::kCommandBox, *text);
}

void ServerControl::SendFromCommandBox() {
  const std::string command = ui_.Text(console_page::kCommandBox);
  if (!IsSingleCommandLine(command)) {
    // The text stays, so the user can mend it.
    text_.Append(std::string(kMultiLineCommandText));
    return;
  }
  // Kept too: it can be sent once a server runs.
  if (!console_.IsRunning()) {
    text_.Append(std::string(kNotRunningCommandText));
    return;
  }
  // Refused by a server that does not read: the text stays too, to be sent again.
  if (!Send(command)) return;
  // Straight into the console, past the translation and the detections: it is not the server's.
  text_.Append("> " + command + "\r\n");
  if (IsStopCommand(command)) {
    end_asked_ = true;
    DisarmCrashWatchdog();
  }
  history_.Add(command);
  ui_.SetText(console_page::kCommandBox, "");
}

}  // namespace vestrant
