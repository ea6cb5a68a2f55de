#include "server/server_control.h"

#include <future>
#include <optional>

#include "base/bytes.h"
#include "base/window_spec.h"
#include "base/command_line.h"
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
  alive_->store(false);
  if (auto child = console_.Current()) child->Terminate();
  JoinWorkers();
}

void ServerControl::JoinWorkers() { workers_.JoinAll(); }

void ServerControl::SetStatus(std::string_view caption) {
  status_running_ = caption == kStatusRunning;
  ui_.SetText(console_page::kStatus, std::string(caption));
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
  console_.Encoding().SetModes(
      ParseConsoleEncodingMode(settings_.ReadSetting(cfg::kMain, cfg::kOutEncoding, cfg::kEncodingAuto)),
      ParseConsoleEncodingMode(settings_.ReadSetting(cfg::kMain, cfg::kInEncoding, cfg::kEncodingAuto)));
}

void ServerControl::Launch() {
  workers_.ReapFinished();
  // A second server in the same folder would fight the first over its worlds.
  if (console_.IsRunning()) {
    text_.Append("\r\n[开服器信息] 服务器已经在运行中，不能重复开启。如需重新开启，请先关闭服务器。\r\n");
    return;
  }
  ShowStarting();
  DeployPlugin();
  timers_.player_list.Start();
  ApplyEncodingSettings();
  if (line_filter_.new_run) line_filter_.new_run();
  const std::optional<std::string> command_line = ChooseCommandLine();
  if (!command_line) {
    EnableAfterRefusedLaunch();
    return;
  }
  const std::vector<std::string> words = SplitCommandLine(*command_line);
  launch_java_ = words.empty() ? std::string() : words.front();
  StartProcess(*command_line);
  StartWorkers();
  ApplyCrashWatchdogRule();
}

void ServerControl::ShowStarting() {
  SetStatus(kStatusStarting);
  ui_.SetEnabled(console_page::kStart, false);
  ui_.SetEnabled(console_page::kStop, true);
  ui_.SetEnabled(console_page::kKill, true);
}

std::optional<std::string> ServerControl::ChooseCommandLine() {
  std::string custom = settings_.ReadCustomArgs();
  if (!custom.empty()) {
    AnnounceCustomLine(custom);
    return custom;
  }
  return AutomaticCommandLine();
}

void ServerControl::AnnounceCustomLine(const std::string& custom) {
  text_.Append("成功获取至用户所设置的自定义启动参数。\r\n");
  text_.Append("用户自定义的启动参数为：\r\n" + custom + "\r\n");
  text_.Append("自定义参数开服器将忽略所有自动选项，直接由此参数直接启动服务器。\r\n");
  text_.Append("正在运行自定义参数........\r\n");
  text_.Append("正在启动服务器,如果长期无响应请重新启动服务器或确认自定义参数......\r\n");
}

std::optional<std::string> ServerControl::AutomaticCommandLine() {
  settings_.LoadLaunchConfig();
  const LaunchConfig& cfg = settings_.Launch();
  const std::string jar_path = run_dir_.Path() + std::string(platform::PathSeparator()) + cfg.name;
  if (cfg.name.empty() || !platform::PathExists(jar_path)) {
    ReportMissingJar(cfg, jar_path);
    return std::nullopt;
  }
  if (std::string problem = CheckMemorySizes(cfg); !problem.empty()) {
    ReportBadMemory(problem);
    return std::nullopt;
  }
  text_.Set("");
  text_.Set("正在检测所需信息.....\r\n");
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

void ServerControl::ReportMissingJar(const LaunchConfig& cfg, const std::string& jar_path) {
  if (cfg.name.empty()) {
    ui_.MessageBox(
        "无法找到服务端文件！解决方法如下：\r\n - 如果您已有服务端，请去系统设置界面设置服务端名\r\n - "
        "如果您没有，请先去资源中心或网络上获取服务端。",
        "", mb::kIconError);
    text_.Set("用户设置的" + jar_path + std::string(kMissingAdviceHead) + std::string(kMissingAdviceTail));
    return;
  }
  ui_.MessageBox("开启服务器失败！原因是：\r\n服务器目录下的\"" + cfg.name +
                     "\"未找到，请确认您的服务端是否存在.详情看控制台！",
                 "", mb::kIconError);
  text_.Set("用户设置的" + jar_path + std::string(kMissingAdviceHead) + " " + std::string(kMissingAdviceTail));
}

void ServerControl::ReportBadMemory(const std::string& problem) {
  ui_.MessageBox("开启服务器失败！原因是：\r\n" + problem + "。\r\n请去系统设置界面修改内存设置。详情看控制台！", "",
                 mb::kIconError);
  text_.Set("开启服务器失败：" + problem + "。\r\n最大内存和最小内存都必须是大于0的整数（单位MB），"
            "且最小内存不能大于最大内存。请去系统设置界面修改后再开启服务器。\r\n");
}

void ServerControl::EnableAfterRefusedLaunch() {
  ui_.SetEnabled(console_page::kStart, true);
  ui_.SetEnabled(console_page::kStop, true);
}

void ServerControl::StartProcess(const std::string& command_line) {
  if (!console_.Start(command_line, run_dir_.Path(), 0)) {
    // The start itself failed: say so instead of leaving the console silent.
    text_.Append("[开服器信息] 无法启动服务器进程，请确认java路径、服务端文件名或自定义参数是否正确。\r\n");
  }
}

void ServerControl::StartWorkers() {
  std::shared_ptr<platform::ChildProcess> child = console_.Current();
  workers_.Spawn([this, child] { ReaderLoop(child); });
  workers_.Spawn([this, child] { WatcherLoop(child); });
}

void ServerControl::ReaderLoop(std::shared_ptr<platform::ChildProcess> child) {
  const std::string_view line_end = platform::NativeLineEnd();
  // Whole lines in the code page, from the server's bytes.
  ConsoleDecoder decoder(console_.Encoding());
  bool full = false;
  bool flushed = false;
  bool java_too_old_noted = false;
  for (;;) {
    std::string chunk;
    std::string text;
    bool gone = false;
    // A quiet server gets a pause between reads; one that writes fast is
    // read again as soon as output waits, so it never blocks on a full pipe.
    // A line it left unfinished (a prompt) is shown once it is quiet.
    if (!full && child && !child->WaitReadable(kReaderPauseMs) && decoder.HasPending() && !flushed) {
      text = decoder.Flush();
      flushed = true;
    } else {
      chunk = child ? child->Read(kReadSize) : std::string();
      flushed = false;
      full = chunk.size() == kReadSize;
      if (observer_ && !chunk.empty()) observer_(chunk);
      if (chunk != "\b") decoder.Feed(chunk, text);
      gone = chunk.empty() && !(child && child->IsRunning());
      if (gone) text += decoder.Finish();
    }
    if (chunk != "\b") {
      NoteJavaTooOld(text, java_too_old_noted);
      if (line_filter_.keep) text = FilteredText(text);
      ChunkResult r = InterpretChunk(text, line_end);
      if (r.port_in_use) {
        // Reading pauses until the user has closed the box.
        auto closed = std::make_shared<std::promise<void>>();
        std::future<void> wait = closed->get_future();
        auto alive = alive_;
        poster_.Post([this, closed, alive] {
          if (alive->load()) {
            ui_.MessageBox(std::string(kPortInUseMessage), "", mb::kIconError);
            ui_.SetEnabled(console_page::kStart, true);
            ui_.SetEnabled(console_page::kStop, true);
          }
          closed->set_value();
        });
        while (wait.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
          if (!alive_->load()) break;
        }
      }
      if (r.stopping) {
        auto alive = alive_;
        poster_.Post([this, alive] {
          if (!alive->load()) return;
          ui_.SetEnabled(console_page::kStart, true);
          ui_.SetEnabled(console_page::kStop, true);
        });
      }
      if (r.show) text_.Append(r.text);
      text_.ClearIfFull(kConsoleLimit);
    }
    if (!child || !child->IsRunning()) {
      // Whatever the server wrote before it went is still shown.
      if (gone) break;
      full = true;
    }
  }
}

std::string ServerControl::FilteredText(std::string_view text) const {
  std::string kept;
  kept.reserve(text.size());
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1);
    if (line_filter_.keep(line)) kept.append(line);
    text.remove_prefix(line.size());
  }
  return kept;
}

void ServerControl::NoteJavaTooOld(std::string_view text, bool& noted) {
  if (noted) return;
  const std::optional<int> release = RequiredJavaRelease(text);
  if (!release) return;
  noted = true;
  auto alive = alive_;
  poster_.Post([this, alive, release = *release] {
    if (!alive->load()) return;
    const std::string notice = RequiredJavaNotice(release, launch_java_);
    text_.Append("\r\n[开服器信息] " + notice + "\r\n");
    ui_.ShowNotice(notice);
  });
}

void ServerControl::WatcherLoop(std::shared_ptr<platform::ChildProcess> child) {
  auto alive = alive_;
  while (child && child->IsRunning() && alive->load()) {
    poster_.Post([this, alive] {
      if (!alive->load()) return;
      if (!status_running_) SetStatus(kStatusRunning);
    });
    clock_.SleepMs(kWatcherPauseMs);
  }
  poster_.Post([this, alive] {
    if (!alive->load()) return;
    SetStatus(kStatusStopped);
    ui_.SetEnabled(console_page::kStart, true);
  });
}

void ServerControl::Stop() {
  SetStatus(kStatusStopped);
  ui_.SetItems(console_page::kPlayers, {});
  SendConsoleCommand(console_, "stop");
  ui_.SetEnabled(console_page::kStart, true);
  ApplyCrashWatchdogRule();
}

void ServerControl::ForceKill() {
  int answer = ui_.MessageBox("强制关闭服务器可能会使服务器有所损失，请谨慎选择。", "",
                              mb::kYesNo | mb::kIconWarning);
  if (answer != mb::kIdYes) return;
  // Our own server first, with every process it started; a server we did not
  // start is found by its name.
  auto child = console_.Current();
  if (!(child && child->IsRunning() && child->Terminate())) {
    for (const std::string& name : platform::JavaProcessNames()) platform::KillProcessByName(name);
  }
  ui_.MessageBox("已强制关闭服务器！服务器可能会有所损失！", "", mb::kIconInformation);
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
  if (!SendConsoleCommand(console_, command)) {
    // The text stays, so the user can mend it.
    text_.Append(std::string(kMultiLineCommandText));
    return;
  }
  history_.Add(command);
  ui_.SetText(console_page::kCommandBox, "");
}

}  // namespace vestrant
