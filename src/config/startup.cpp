/*
 * Puts the saved configuration on screen when the main window is created, looks for installed Java
 * runtimes and a server jar, and runs the home page's auto-check. The boxes are filled first; the
 * Java search then runs on a worker and posts its result back, where it is adopted on the GUI
 * thread. The auto-check sleeps and searches on its own worker and passes its work on the controls
 * and the launch record to the GUI thread, waiting for each piece. Both depend on guarded_: once
 * it is revoked, queued closures do nothing and waiting workers give up, so that the destructor
 * can join them.
 */
#include "config/startup.h"

#include <condition_variable>
#include <utility>

#include "platform/fs.h"
#include "config/java_version.h"
#include "config/settings_controls.h"
#include "config/settings_page.h"

namespace vestrant {

namespace {

constexpr std::string_view kSearching = "部分信息配置还未设置，正在自动开始搜寻所有开服所需文件或信息！";
constexpr std::string_view kNoJava =
    "请完善去系统设置完善java路径或服务端名字等信息。\r\n - 如果有安装java请去系统设置里面设置java路径\r\n - "
    "java如果没有请去下载安装！，恕我无法帮您安装java。";
constexpr std::string_view kJavaNotFoundNotice = "没有找到您电脑上的java！";
constexpr std::string_view kNoJarName =
    "请完善去系统设置完善服务端文件名信息。\r\n - 如果没有服务端可去资源中心面板下载。\r\n - "
    "服务端也可以使用所有MC版本的服务端";
constexpr std::string_view kJarNameNotSet =
    "检测到服务端文件名没有设置，请完善系统设置面板的服务端文件名信息。\r\n - 如果没有服务端可去资源中心面板下载。\r\n "
    "- "
    "服务端也可以使用其他所有MC版本的服务端";
constexpr std::string_view kNoJarInRunDir = " 没有找到，请去资源中心下载并放到运行目录里面！";

// Set by the worker when the sequence is going away, to end its run.
struct Stopped {};

// One closure's completion, waited for by the worker.
class Completion {
 public:
  // The flag changes under the mutex, so a waiter cannot miss it between its check and its sleep.
  // Notifying after the lock is released spares the woken thread from blocking on it again.
  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
  }
  // Until it is set, or its owner goes.
  bool Wait(const GuardedPoster& owner) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Completion is checked before the owner, so a closure that has run counts even if the owner
    // has gone since. The loop also absorbs spurious wake-ups.
    while (!done_) {
      if (!owner.Alive()) return false;
      // Only Set notifies this variable, and a dropped closure never calls it. The 20 ms limit is
      // what brings the owner check round again; without it the worker could wait forever.
      cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
};

}  // namespace

std::string FindFileByExtension(const std::string& directory, std::string_view extension) {
  for (const std::string& name : platform::ListDirectory(directory)) {
    // The last dot decides: "paper-1.20.4.jar" gives "jar" and matches, "x.jar.bak" gives "bak"
    // and does not. The comparison is case-sensitive, so "A.JAR" is passed over for "jar".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || std::string_view(name).substr(dot + 1) != extension) continue;
    // The name is appended without a separator, so `directory` must already end with one.
    if (!platform::IsRegularFile(directory + name)) continue;
    return name;
  }
  return {};
}

// The auto-check as it runs on its worker thread. Every look at a control or
// at the launch record and every change to them, the settings file
// included, is done on the GUI thread, waited for here; only the waits, the
// Java search and the directory search run on the worker.
class StartupSequence::AutoCheck {
 public:
  explicit AutoCheck(StartupSequence& s) : s_(s) {}

  void Run() {
    try {
      // With a settings file the saved values are shown and the console opened first, and a search
      // follows only if something is missing. Without one the search comes first, and the console
      // opens after its results are shown.
      if (s_.settings_.FileExists()) {
        OnGui([this] {
          LaunchConfig& lc = s_.settings_.Launch();
          lc.java = s_.settings_.Read(setting::kJava);
          lc.name = s_.settings_.Read(setting::kName);
          s_.ui_.SetText(settings_ui::kJarName, lc.name);
          s_.ui_.SetText(settings_ui::kJavaPath, lc.java);
        });
        ShowSummary("\r\n准备完毕！！正在自动打开控制面板！");
        Wait(2000);
        SwitchToConsole();
        bool incomplete = false;
        // Asked after the wait, not before it, so a Java path that the start-up's own search has
        // put into the launch record meanwhile counts.
        OnGui([&] { incomplete = s_.settings_.Launch().java.empty() || s_.settings_.Launch().name.empty(); });
        if (incomplete) {
          Show(kSearching);
          Wait(1000);
          AutoSearch();
        }
        return;
      }
      Show(kSearching);
      Wait(1000);
      AutoSearch();
      OnGui([this] {
        LaunchConfig& lc = s_.settings_.Launch();
        // A gap in either the launch record or the box makes both take the file's value, so the
        // two do not drift apart. The jar name below follows the same rule.
        if (lc.java.empty() || s_.ui_.Text(settings_ui::kJavaPath).empty()) {
          lc.java = s_.settings_.Read(setting::kJava);
          s_.ui_.SetText(settings_ui::kJavaPath, lc.java);
        }
        if (lc.name.empty() || s_.ui_.Text(settings_ui::kJarName).empty()) {
          lc.name = s_.settings_.Read(setting::kName);
          s_.ui_.SetText(settings_ui::kJarName, lc.name);
        }
      });
      ShowSummary("\r\n准备完毕！正在自动打开控制台！\r\n");
      Wait(2000);
      SwitchToConsole();
      OnGui([this] {
        const LaunchConfig& lc = s_.settings_.Launch();
        // Both texts go to the same display and the Java one is set second, so it is the one that
        // stays when both values are missing.
        if (lc.name.empty()) s_.ui_.SetText(settings_ui::kDisplay, std::string(kNoJarName));
        if (lc.java.empty()) s_.ui_.SetText(settings_ui::kDisplay, std::string(kNoJava));
      });
    } catch (const Stopped&) {
    }
  }

 private:
  void AutoSearch() {
    // The box decides, not the launch record: a path standing there spares the slow search, even
    // one not saved yet.
    if (Text(settings_ui::kJavaPath).empty()) {
      std::vector<JavaRuntimeInfo> found = s_.DetectAll();
      if (found.empty()) {
        OnGui([this] {
          // The start-up's search may have filled the launch record while this one ran, in which
          // case the message that no Java was found would be wrong.
          if (!s_.settings_.Launch().java.empty()) return;
          s_.ui_.SetText(settings_ui::kDisplay, std::string(kNoJava));
          s_.ui_.ShowNotice(std::string(kJavaNotFoundNotice));
        });
        Wait(1000);
        // Leaving here skips the jar search and the final write as well.
        return;
      }
      OnGui([&] {
        // The list has to be in place before ApplyJavaChoice, which chooses among installed_.
        s_.installed_ = std::move(found);
        const std::string java = s_.ApplyJavaChoice().path;
        s_.ui_.SetText(settings_ui::kDisplay, " - java文件路径：" + java + "\r\n");
        // ApplyJavaChoice writes the file but not the launch record, so the record is brought up
        // to date here. It takes the saved path, which stays as it was when the choice has none to
        // offer.
        s_.settings_.Launch().java = s_.settings_.Read(setting::kJava);
      });
    }

    if (Text(settings_ui::kJarName).empty()) {
      const std::string name = FindFileByExtension(s_.run_dir_.Path() + std::string(platform::PathSeparator()), "jar");
      // The name is looked for where it was found: in the run directory.
      if (name.empty() || !platform::PathExists(s_.run_dir_.File(name))) {
        OnGui([this] {
          if (s_.settings_.Launch().name.empty()) s_.ui_.SetText(settings_ui::kDisplay, std::string(kJarNameNotSet));
        });
        return;
      }
      OnGui([&] {
        s_.ui_.SetText(settings_ui::kJarName, name);
        s_.ui_.SetText(settings_ui::kDisplay, "服务端目录里找到jar格式文件：" + name);
        s_.settings_.Launch().name = name;
      });
      Wait(2000);
      ShowSummary("\r\n准备完毕！正在自动打开控制面板...");
      Wait(2000);
      SwitchToConsole();
      // The box is read again in place of `name`, since the user may have changed it during the
      // waits above.
      OnGui([this] { s_.settings_.Write(setting::kName, s_.ui_.Text(settings_ui::kJarName)); });
    }

    // Empty boxes are skipped, so a blank box does not wipe a value the file already has.
    OnGui([this] {
      const std::string jar = s_.ui_.Text(settings_ui::kJarName);
      if (!jar.empty()) s_.settings_.Write(setting::kName, jar);
      const std::string java = s_.ui_.Text(settings_ui::kJavaPath);
      if (!java.empty()) s_.settings_.Write(setting::kJava, java);
    });
  }

  void ShowSummary(std::string_view ending) {
    OnGui([this, ending] {
      const LaunchConfig& lc = s_.settings_.Launch();
      // xmx2 is the lower limit and xmx1 the upper, as ShowLaunchSettings places them: 1024 in
      // xmx2 and 2048 in xmx1 read "1024 - 2048".
      summary_ = "java路径：" + s_.ui_.Text(settings_ui::kJavaPath) + "\r\n服务端文件名：" + lc.name + "\r\n内存：" +
                 lc.xmx2 + " - " + lc.xmx1;
      summary_shown_ = summary_ + std::string(ending);
      s_.ui_.SetText(settings_ui::kDisplay, summary_shown_);
    });
  }

  void Show(std::string_view text) {
    OnGui([this, text] { s_.ui_.SetText(settings_ui::kDisplay, std::string(text)); });
  }

  std::string Text(ControlId control) {
    std::string out;
    OnGui([&] { out = s_.ui_.Text(control); });
    return out;
  }

  void SwitchToConsole() {
    OnGui([this] {
      if (s_.hooks_.switch_to_console) s_.hooks_.switch_to_console();
      // Done: the home page no longer says it is opening the console.
      if (!summary_shown_.empty() && s_.ui_.Text(settings_ui::kDisplay) == summary_shown_) {
        s_.ui_.SetText(settings_ui::kDisplay, summary_);
      }
      summary_shown_.clear();
    });
  }

  // The check before the sleep avoids starting a pointless one, and the check after it keeps the
  // worker from going on with a revoked owner. Stopped unwinds to Run, which ends quietly.
  void Wait(int ms) {
    if (!s_.guarded_.Alive()) throw Stopped{};
    s_.clock_.SleepMs(ms);
    if (!s_.guarded_.Alive()) throw Stopped{};
  }

  // Runs `fn` on the GUI thread and waits until it has run. A closure left
  // in the queue when the sequence goes away does nothing.
  void OnGui(std::function<void()> fn) {
    // Shared ownership keeps the completion alive for a closure that is still queued after this
    // call has thrown. Callers may capture their locals by reference because a normal return means
    // the closure has finished. This is for the worker: the GUI thread would be waiting for work
    // queued to itself.
    auto done = std::make_shared<Completion>();
    s_.guarded_.Post([done, fn = std::move(fn)] {
      fn();
      done->Set();
    });
    if (!done->Wait(s_.guarded_)) throw Stopped{};
  }

  StartupSequence& s_;
  // The last summary, without and with the ending it was shown with (GUI thread).
  std::string summary_;
  std::string summary_shown_;
};

// guarded_ is built from poster_ by its member initializer, so poster_ must stay declared ahead of
// it. The settings, controls, clock and timers are held by reference and have to outlive this
// object and its workers.
StartupSequence::StartupSequence(const RunDir& run_dir, Settings& settings, Ui& ui, Poster& poster, Clock& clock,
                                 Timers timers, Hooks hooks)
    : run_dir_(run_dir),
      settings_(settings),
      ui_(ui),
      poster_(poster),
      clock_(clock),
      timers_(timers),
      hooks_(std::move(hooks)) {}

StartupSequence::~StartupSequence() {
  // Revoking comes before joining: a worker may be waiting for a closure that the GUI thread
  // cannot run while it is blocked in the join. The revoke ends that wait.
  guarded_.Revoke();
  JoinWorkers();
}

std::vector<JavaRuntimeInfo> StartupSequence::DetectAll() const {
  if (hooks_.detect_runtimes) return hooks_.detect_runtimes();
  if (!hooks_.detect_java) return DetectJavaRuntimes();
  JavaRuntimeInfo one = hooks_.detect_java();
  // An empty binDir means nothing was found. It becomes an empty list, because the auto-check
  // tests the list and not its entry.
  if (one.binDir.empty()) return {};
  return {std::move(one)};
}

// The launch record is loaded first because the Java adoption compares against it, and the
// auto-start comes last so that the alarm and restart states are restored before a launch.
void StartupSequence::OnMainWindowCreated() {
  ShowLaunchSettings();
  StartJavaSearch();
  RestoreMemoryAlarm();
  RestorePlayerPanel();
  RestoreCrashRestart();
  AutoStartOrFadeIn();
}

void StartupSequence::StartJavaSearch() {
  // Raised before the worker starts, so a request made right after this call already waits.
  java_search_running_ = true;
  workers_.Spawn([this] {
    std::vector<JavaRuntimeInfo> found = DetectAll();
    // The worker only runs the search; installed_ and the launch record change in this closure on
    // the GUI thread, which is why they need no lock.
    guarded_.Post([this, found = std::move(found)]() mutable { AdoptDetectedJava(std::move(found)); });
  });
}

void StartupSequence::AdoptDetectedJava(std::vector<JavaRuntimeInfo> found) {
  installed_ = std::move(found);
  // Lowered before the waiting callback runs, so that a callback asking WaitsForJavaSearch again
  // is told to go ahead.
  java_search_running_ = false;
  LaunchConfig& lc = settings_.Launch();
  const std::string before = lc.java;
  ApplyJavaChoice();
  // The boxes were filled before the search ended; a path the user has not
  // touched since follows the choice.
  const std::string chosen = settings_.Read(setting::kJava);
  // With A in the record and the box and B chosen, both become B. If the user has typed C
  // meanwhile, the box keeps C and only the record takes B.
  if (chosen != before) {
    if (ui_.Text(settings_ui::kJavaPath) == before) ui_.SetText(settings_ui::kJavaPath, chosen);
    lc.java = chosen;
  }
  // The slot is emptied before the call, so the callback runs once and may itself leave a new one.
  if (std::function<void()> then = std::exchange(after_java_search_, nullptr)) then();
}

bool StartupSequence::WaitsForJavaSearch(std::function<void()> then) {
  if (!java_search_running_) return false;
  if (!after_java_search_) after_java_search_ = std::move(then);
  return true;
}

JavaChoice StartupSequence::ApplyJavaChoice(bool after_save) {
  const JavaChoice choice = ChooseJavaForServer(JavaChoiceInputFor(settings_, run_dir_, installed_, after_save));
  // Cleared first, so that a path matching none of the runtimes does not leave the previous one
  // behind.
  detected_ = {};
  for (const JavaRuntimeInfo& r : installed_) {
    // binDir is joined to the launcher name as it stands, so it has to end with a separator.
    if (r.binDir + std::string(JavaLauncherName()) == choice.path) detected_ = r;
  }
  // The path the user chose stays while it is there; otherwise the choice
  // replaces the saved path (and a pin of a path that is gone). With nothing
  // found the saved path stays as it is.
  if (choice.reason != JavaChoice::Reason::kUserChosen && !choice.path.empty()) {
    // Only values that differ are collected, so repeating the same choice does not touch the file.
    std::vector<IniFile::Entry> entries;
    if (settings_.Read(setting::kJava) != choice.path) entries.push_back(setting::kJava.With(choice.path));
    if (FlagIsOn(settings_.Read(setting::kJavaPinned))) entries.push_back(setting::kJavaPinned.With(cfg::kOff));
    if (!entries.empty()) settings_.WriteSettings(entries);
  }
  ui_.SetText(settings_ui::kJavaChoice, JavaChoiceText(choice));
  return choice;
}

// The paths are compared as text, so another spelling of the same launcher, such as a relative
// one, gives 0.
int StartupSequence::JavaReleaseOf(const std::string& path) const {
  for (const JavaRuntimeInfo& r : installed_) {
    if (r.binDir + std::string(JavaLauncherName()) == path) return JavaFeatureVersion(r.version);
  }
  return 0;
}

void StartupSequence::ShowLaunchSettings() {
  // This has to precede the box filling below, which reads the launch record and not the file.
  settings_.LoadLaunchConfig();
  ui_.SetText(settings_ui::kArguments, settings_.ReadCustomArgs());

  if (hooks_.ensure_task_file) hooks_.ensure_task_file();

  const LaunchConfig& lc = settings_.Launch();
  ui_.SetText(settings_ui::kMinMemory, lc.xmx2);
  ui_.SetText(settings_ui::kMaxMemory, lc.xmx1);
  ui_.SetText(settings_ui::kJarName, lc.name);
  ui_.SetText(settings_ui::kJavaPath, lc.java);
  ShowEncodingSettings(settings_, ui_);
  ShowNetworkSettings(settings_, ui_);
}

void StartupSequence::RestoreMemoryAlarm() {
  GuardState& guard = settings_.Guard();
  guard.memory_alarm = FlagIsOn(settings_.Read(setting::kAlarmOn));
  if (guard.memory_alarm) {
    // Threshold and action are read only with the alarm on; when it is off, the guard's values and
    // the two boxes stay as they are.
    guard.alarm_threshold = settings_.Read(setting::kAlarmThreshold);
    // Any saved word other than the restart one counts as not restarting and selects entry 1.
    guard.alarm_restarts = settings_.Read(setting::kAlarmAction) == cfg::kAlarmRestarts;
    ui_.SetText(settings_ui::kAlarmThreshold, guard.alarm_threshold);
    ui_.SetCurrentIndex(settings_ui::kAlarmAction, guard.alarm_restarts ? 0 : 1);
    timers_.memory_alarm.Start();
  } else {
    timers_.memory_alarm.Stop();
  }
  ui_.SetChecked(settings_ui::kMemoryAlarm, guard.memory_alarm);
}

void StartupSequence::RestorePlayerPanel() {
  if (FlagIsOn(settings_.Read(setting::kPlayerList), cfg::kPlayerListShown)) {
    if (hooks_.show_player_panel) hooks_.show_player_panel(true);
    timers_.player_list.Start();
  } else {
    // The selector shows the hidden state, so choosing "显示玩家列表" is a change.
    if (hooks_.show_player_panel) hooks_.show_player_panel(false);
    timers_.player_list.Stop();
  }
}

void StartupSequence::RestoreCrashRestart() {
  GuardState& guard = settings_.Guard();
  guard.crash_restart = FlagIsOn(settings_.Read(setting::kCrashRestart));
  ui_.SetChecked(settings_ui::kCrashRestart, guard.crash_restart);
  ui_.SetText(settings_ui::kHangMinutes, settings_.Read(setting::kHangMinutes));
  // Only the off case touches the timer; with the flag on it keeps whatever state it has.
  if (!guard.crash_restart) timers_.crash_watchdog.Stop();
}

void StartupSequence::AutoStartOrFadeIn() {
  if (FlagIsOn(settings_.Read(setting::kAutoStart))) {
    ui_.SetChecked(settings_ui::kAutoStart, true);
    if (hooks_.show_at_once) hooks_.show_at_once();
    if (hooks_.switch_to_console) hooks_.switch_to_console();
    // The launch waits until the "created" event has returned.
    workers_.Spawn([this] {
      // Posting through guarded_ also drops a launch that is still queued when the object goes.
      guarded_.Post([this] {
        if (hooks_.launch) hooks_.launch();
      });
    });
  } else {
    ui_.SetChecked(settings_ui::kAutoStart, false);
    if (hooks_.start_fade_in) hooks_.start_fade_in();
  }
}

void StartupSequence::RunAutoCheck() {
  // The check lives inside the worker's closure, so each run has summary texts of its own. Its
  // reference to this object stays valid because the destructor joins the workers.
  workers_.Spawn([this] { AutoCheck(*this).Run(); });
}

void StartupSequence::SearchRunDirectory() {
  const std::string name = FindFileByExtension(run_dir_.Path() + std::string(platform::PathSeparator()), "jar");
  // The name is looked for where it was found: in the run directory.
  if (!name.empty() && platform::PathExists(run_dir_.File(name))) {
    // Unlike the auto-check, this replaces whatever the box holds and leaves the launch record
    // alone.
    ui_.SetText(settings_ui::kJarName, name);
    return;
  }
  ui_.ShowNotice(std::string(kNoJarInRunDir));
}

void StartupSequence::JoinWorkers() { workers_.JoinAll(); }

bool StartupSequence::WorkersDone() { return workers_.AllDone(); }

}  // namespace vestrant
