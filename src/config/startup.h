#pragma once
// The configuration side of the main window's start-up, the home page's
// auto-check with its search for what is missing, and the search of the run
// directory for a server jar.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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
#include "config/java_choice.h"
#include "config/java_runtime.h"
#include "config/settings.h"
#include "platform/run_dir.h"

namespace vestrant {

// The first name in `directory` (given with a trailing separator) whose text
// after its last "." is exactly `extension`, in the order the file system
// lists them; empty when there is none. Folders do not count.
std::string FindFileByExtension(const std::string& directory, std::string_view extension);

class StartupSequence {
 public:
  struct Timers {
    TickTimer& memory_alarm;    // "内存警报时钟"
    TickTimer& crash_watchdog;  // "重启机制时钟"
    TickTimer& player_list;     // "玩家列表判断时钟"
  };
  // What the start-up asks of the rest of the program. All run on the GUI
  // thread; any may be empty.
  struct Hooks {
    // The runtime search; DetectJavaRuntime when empty. Also runs on the
    // auto-check's worker thread.
    std::function<JavaRuntimeInfo()> detect_java;
    // Every installed runtime, to choose among; when empty, detect_java's
    // one, else DetectJavaRuntimes. Also runs on the worker thread.
    std::function<std::vector<JavaRuntimeInfo>()> detect_runtimes;
    // The player panel shown (and refreshed once) or hidden, without writing its key.
    std::function<void(bool)> show_player_panel;
    // The window enabled and opaque at once (auto-start).
    std::function<void()> show_at_once;
    // The fade-in (no auto-start).
    std::function<void()> start_fade_in;
    // The console page shown as a click on "控制台" shows it.
    std::function<void()> switch_to_console;
    // The launch routine.
    std::function<void()> launch;
    // The task file created when it is missing (the task store's).
    std::function<void()> ensure_task_file;
  };

  StartupSequence(const RunDir& run_dir, Settings& settings, Ui& ui, Poster& poster, Clock& clock, Timers timers,
                  Hooks hooks);
  // Waits for the worker threads; each ends after its current wait.
  ~StartupSequence();
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // The configuration steps of the "created" event, from the Java search to
  // the auto-start or the fade-in. GUI thread.
  void OnMainWindowCreated();

  // "运行标签" clicked: the auto-check on a worker thread of its own.
  void RunAutoCheck();

  // "按钮17": a jar of the run directory into "编辑d"; nothing is saved.
  void SearchRunDirectory();

  // Waits until every worker thread has ended (tests).
  void JoinWorkers();
  bool WorkersDone();

  // The runtime that will run the server, as the start-up's search found it
  // (empty when it is none of those found: a path the user chose elsewhere),
  // so that its version is known without asking the runtime again.
  const JavaRuntimeInfo& DetectedJava() const { return detected_; }

  // The Java for the server jar the settings name, chosen again among the
  // runtimes found at start-up: saved as the java path unless the user chose
  // one, and shown with its reason on the settings page. GUI thread.
  // `after_save`: the page was just saved, so a path the user chose stays
  // even where no file is (yet).
  JavaChoice ApplyJavaChoice(bool after_save = false);
  // The release of the runtime found at start-up whose launcher is `path`;
  // 0 when none is. GUI thread.
  int JavaReleaseOf(const std::string& path) const;

  // The start-up's search for installed runtimes runs on a worker (each
  // runtime is asked its version, which takes a JVM start), so the window
  // shows first. Whether it still runs: if so `then` runs on the GUI thread
  // once its choice is applied. One waits at a time; a further request
  // joins it and its `then` is dropped. GUI thread.
  bool WaitsForJavaSearch(std::function<void()> then);

 private:
  class AutoCheck;

  std::vector<JavaRuntimeInfo> DetectAll() const;

  // The steps of the "created" event, in their order.
  // The search for runtimes started; what it finds is chosen among and the
  // choice saved as the java path (and shown) when it ends.
  void StartJavaSearch();
  void AdoptDetectedJava(std::vector<JavaRuntimeInfo> found);
  // The launch settings and the custom line into their boxes; the task file made.
  void ShowLaunchSettings();
  // The memory alarm's state, shown and its timer run or stopped.
  void RestoreMemoryAlarm();
  // The player panel shown or hidden, its timer with it.
  void RestorePlayerPanel();
  // "重启机制" as saved; the watchdog stopped when it is off.
  void RestoreCrashRestart();
  // The auto-start (window at once, console page, launch) or the fade-in.
  void AutoStartOrFadeIn();

  const RunDir& run_dir_;
  Settings& settings_;
  Ui& ui_;
  Poster& poster_;
  Clock& clock_;
  Timers timers_;
  JavaRuntimeInfo detected_;
  std::vector<JavaRuntimeInfo> installed_;
  Hooks hooks_;
  bool java_search_running_ = false;
  std::function<void()> after_java_search_;

  WorkerSet workers_;
  // Revoked when the object goes: workers stop and posted work is dropped.
  GuardedPoster guarded_{poster_};
};

}  // namespace vestrant
