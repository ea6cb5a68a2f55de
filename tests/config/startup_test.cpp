/*
 * Drives StartupSequence through the window-created event, the choice of Java, the jar search and
 * the automatic check, using a fake UI, a fake clock and hooks supplied by Env. A test first
 * writes settings or files, then starts one step and plays the GUI thread itself, since whatever a
 * worker posts waits in the QueuePoster until Drain runs it. Created pumps that queue until the
 * Java search has ended, RunWorkers until the workers have. Results are read from the settings
 * file, the controls, the timers and the recorded hook calls.
 */
#include "config/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <future>
#include <thread>

#include "platform/fs.h"
#include "platform/ini_file.h"
#include "players/player_list.h"
#include "server/watchdogs.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/stored_zip.h"
#include "support/temp_dir.h"
#include "tasks/task_store.h"

namespace vestrant {
namespace {

using testing::FakeClock;
using testing::FakeUi;
using testing::QueuePoster;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// These texts are compared whole with what the home label shows, so a changed character or line
// end in the program fails the automatic check tests. This one appears when a search begins.
const std::string kSearching = "部分信息配置还未设置，正在自动开始搜寻所有开服所需文件或信息！";
// Expected when the Java search comes back empty, both right after the search and again as the
// final text.
const std::string kNoJava =
    "请完善去系统设置完善java路径或服务端名字等信息。\r\n - 如果有安装java请去系统设置里面设置java路径\r\n - "
    "java如果没有请去下载安装！，恕我无法帮您安装java。";
// Used when neither Java nor a jar was found; kJarNameNotSet is the text when a Java path was
// saved and only the jar name is missing.
const std::string kNoJarName =
    "请完善去系统设置完善服务端文件名信息。\r\n - 如果没有服务端可去资源中心面板下载。\r\n - "
    "服务端也可以使用所有MC版本的服务端";
const std::string kJarNameNotSet =
    "检测到服务端文件名没有设置，请完善系统设置面板的服务端文件名信息。\r\n - 如果没有服务端可去资源中心面板下载。\r\n "
    "- "
    "服务端也可以使用其他所有MC版本的服务端";

// One text on the home label with the fake clock's time in milliseconds. Equality covers both
// fields, so comparing vectors of these checks wording, order and timing at once.
struct Shown {
  std::int64_t at;
  std::string text;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Lets a failed comparison print entries such as "@1000 text" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << "@" << s.at << " " << s.text; }

// Remembers what the home label showed and when.
class HomeUi : public FakeUi {
 public:
  explicit HomeUi(Clock& clock) : clock_(clock) {}
  using FakeUi::SetText;
  // Passes the text on first, so Text() keeps working for every control, and records it only for
  // the home label. The using declaration above keeps the base class's other SetText overloads
  // visible, which this override would otherwise hide.
  void SetText(ControlId c, const std::string& t) override {
    FakeUi::SetText(c, t);
    if (c == ControlId{"显示"}) home.push_back({clock_.NowMs(), t});
  }
  // In the order shown; a text set twice appears twice.
  std::vector<Shown> home;

 private:
  // Held by reference, so the clock has to outlive this object.
  Clock& clock_;
};

// A run directory with everything the start-up talks to.
struct Env {
  // Order matters from here down: each member may refer only to those above it. The sequence comes
  // last, so it is destroyed first, while the settings, UI, poster and timers it refers to still
  // exist.
  TempDir dir;
  RunDir run{dir.Path()};
  Settings settings{run};
  FakeClock clock;
  HomeUi ui{clock};
  // Holds posted work until the test calls Drain, which makes the test thread the GUI thread.
  QueuePoster poster;
  TickTimer alarm{"内存警报时钟", Watchdogs::kAlarmPeriodMs};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  TickTimer players{"玩家列表判断时钟", PlayerList::kPeriodMs};
  // An empty binDir stands for a machine without Java: the runtimes hook below then returns an
  // empty list.
  JavaRuntimeInfo java{"17.0.9", "/opt/jdk/bin/"};
  // When set, every installed runtime (instead of `java` alone).
  std::optional<std::vector<JavaRuntimeInfo>> runtimes;
  // When set, the search waits for it (on its worker).
  std::function<void()> search_gate;
  // One entry for each call, so a test sees how often the panel was switched as well as the last
  // state.
  std::vector<bool> panel_shown;
  int shown_at_once = 0;
  int fade_ins = 0;
  int launches = 0;
  // Times on the fake clock at which the console was opened.
  std::vector<std::int64_t> console_switches;
  TaskStore tasks{run};
  // The hooks capture this Env and read its fields when called, so a test may change java,
  // runtimes or search_gate after construction, as long as it does so before the search starts.
  StartupSequence seq{run,
                      settings,
                      ui,
                      poster,
                      clock,
                      {.memory_alarm = alarm, .crash_watchdog = crash, .player_list = players},
                      {.detect_java = [this] { return java; },
                       .detect_runtimes =
                           [this] {
                             // The gate comes first, so a test can hold the search before any
                             // result exists. After it, an explicit list wins over the single
                             // default runtime.
                             if (search_gate) search_gate();
                             if (runtimes) return *runtimes;
                             return java.binDir.empty() ? std::vector<JavaRuntimeInfo>{} : std::vector{java};
                           },
                       .show_player_panel = [this](bool shown) { panel_shown.push_back(shown); },
                       .show_at_once = [this] { ++shown_at_once; },
                       .start_fade_in = [this] { ++fade_ins; },
                       .switch_to_console = [this] { console_switches.push_back(clock.NowMs()); },
                       .launch = [this] { ++launches; },
                       .ensure_task_file = [this] { tasks.EnsureTaskFile(); }}};

  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the test
  // is marked failed but runs on.
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(settings.WriteSetting(section, key, value));
  }
  // Reads the main section from the settings rather than the loaded Launch() copy, so it shows
  // what was really saved.
  std::string Get(std::string_view key) { return settings.ReadSetting(cfg::kMain, key); }
  // The "created" event, and what its search for Java posts run as the GUI
  // thread would, until the search has ended.
  void Created() {
    // WaitsForJavaSearch returns false when no search is running and then drops the callback. The
    // flag is set by hand in that case, or the loop below would never end. Otherwise the callback
    // sets it, which needs the queue drained here.
    seq.OnMainWindowCreated();
    bool searched = false;
    if (!seq.WaitsForJavaSearch([&searched] { searched = true; })) searched = true;
    while (!searched) {
      poster.Drain();
      std::this_thread::yield();
    }
  }
  // Runs what the workers post, as the GUI thread would, until they end.
  void RunWorkers() {
    // Joining at once could hang, because a worker may be waiting for a step it posted to run on
    // this thread. So the queue is drained until the workers report they are done.
    while (!seq.WorkersDone()) {
      poster.Drain();
      std::this_thread::yield();
    }
    // Catches work posted between the last drain in the loop and the end of the worker.
    poster.Drain();
    seq.JoinWorkers();
  }
};

TEST(StartupTest, FirstStartWithJavaFound) {
  Env env;
  env.Created();

  const std::string nl(platform::NativeLineEnd());
  // Only the detected path is stored. The memory sizes 1024 and 512 appear on the page below as
  // defaults and are not written to the file.
  EXPECT_EQ(ReadFile(env.settings.FilePath()), "[Vestrant]" + nl + "java=/opt/jdk/bin/java" + nl);
  EXPECT_EQ(env.settings.Launch().java, "/opt/jdk/bin/java");
  EXPECT_EQ(env.ui.Text("编辑j"), "/opt/jdk/bin/java");
  EXPECT_EQ(env.ui.Text("编辑d"), "");
  EXPECT_EQ(env.ui.Text("最大内存"), "1024");
  EXPECT_EQ(env.ui.Text("最小内存"), "512");
  EXPECT_EQ(env.ui.Text("参数"), "");
  // The start leaves an MCtime.cfg with Pro at 0; SavedSettingsFillThePage checks that an existing
  // one is not rewritten.
  EXPECT_EQ(IniFile(env.run.File("MCtime.cfg")).Read("ID", "Pro"), "0");

  EXPECT_EQ(env.panel_shown, std::vector<bool>{true}) << "shown, and so refreshed once";
  // Interval() is the period of a running timer and 0 for a stopped one.
  EXPECT_EQ(env.players.Interval(), 3000);

  EXPECT_FALSE(env.ui.IsChecked("内存警报"));
  EXPECT_EQ(env.alarm.Interval(), 0);
  EXPECT_FALSE(env.ui.IsChecked("重启机制"));
  EXPECT_EQ(env.crash.Interval(), 0);
  EXPECT_FALSE(env.ui.IsChecked("自动启动"));
  EXPECT_EQ(env.fade_ins, 1);
  EXPECT_EQ(env.shown_at_once, 0);
  EXPECT_TRUE(env.console_switches.empty());
  // Lets the workers finish before counting, so a launch posted late would still be noticed.
  env.RunWorkers();
  EXPECT_EQ(env.launches, 0);
}

TEST(StartupTest, SavedSettingsFillThePage) {
  Env env;
  env.java = {};  // nothing installed: the saved path stays
  env.Set(cfg::kMain, cfg::kJava, "/saved/java");
  env.Set(cfg::kMain, cfg::kName, "paper.jar");
  env.Set(cfg::kMain, cfg::kXmx1, "4096");
  env.Set(cfg::kMain, cfg::kXmx2, "2048");
  env.Set(cfg::kMain, cfg::kPlayerList, "y");
  WriteFile(env.run.File("VestrantRun.txt"), "\"/j/java\" -jar x.jar\r\nnogui");
  WriteFile(env.run.File("MCtime.cfg"), "[ID]\nPro=7\n");
  env.ui.SetItems("列表框1", {"Steve"});
  // Started beforehand, so the 0 expected at the end proves that the start-up stopped it.
  env.players.Start();

  env.Created();

  EXPECT_EQ(env.Get(cfg::kJava), "/saved/java");
  EXPECT_EQ(env.ui.Text("编辑j"), "/saved/java");
  EXPECT_EQ(env.ui.Text("编辑d"), "paper.jar");
  EXPECT_EQ(env.ui.Text("最大内存"), "4096");
  EXPECT_EQ(env.ui.Text("最小内存"), "2048");
  EXPECT_EQ(env.ui.Text("参数"), "\"/j/java\" -jar x.jar\r\nnogui");
  EXPECT_EQ(ReadFile(env.run.File("MCtime.cfg")), "[ID]\nPro=7\n");
  // Only "Y" shows the player list.
  EXPECT_EQ(env.panel_shown, std::vector<bool>{false});
  EXPECT_EQ(env.players.Interval(), 0);
}

TEST(StartupTest, DetectedJavaReplacesTheSavedPath) {
  Env env;
  // No pin key is written, so this path does not count as the user's choice and gives way to the
  // detected one.
  env.Set(cfg::kMain, cfg::kJava, "C:/old/javaw.exe");
  env.Created();
  EXPECT_EQ(env.Get(cfg::kJava), "/opt/jdk/bin/java");
  EXPECT_EQ(env.ui.Text("编辑j"), "/opt/jdk/bin/java");
}

TEST(StartupTest, TheWindowDoesNotWaitForTheJavaSearch) {
  for (bool typed_meanwhile : {false, true}) {
    SCOPED_TRACE(typed_meanwhile ? "a path typed meanwhile" : "the saved path");
    Env env;
    env.Set(cfg::kMain, cfg::kJava, "C:/old/javaw.exe");
    std::promise<void> release;
    // Shared because the gate is stored in a std::function, which needs a copyable callable, and a
    // plain future cannot be copied.
    std::shared_future<void> go = release.get_future().share();
    env.search_gate = [go] { go.wait(); };
    env.seq.OnMainWindowCreated();
    // The search is still held at the gate, so the box can only show the saved path.
    EXPECT_EQ(env.ui.Text("编辑j"), "C:/old/javaw.exe");
    int ran = 0;
    EXPECT_TRUE(env.seq.WaitsForJavaSearch([&ran] { ++ran; }));
    // Still reports a running search, but its callback is not kept: ran ends at 1, where running
    // both would give 11.
    EXPECT_TRUE(env.seq.WaitsForJavaSearch([&ran] { ran += 10; }));  // joins the first
    // Typed before the gate opens, so the result arrives at a box that no longer shows the saved
    // path.
    if (typed_meanwhile) env.ui.SetText("编辑j", "/typed/java");
    release.set_value();
    env.RunWorkers();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(env.Get(cfg::kJava), "/opt/jdk/bin/java");
    EXPECT_EQ(env.settings.Launch().java, "/opt/jdk/bin/java");
    // What the user typed and has not saved stays in the box.
    EXPECT_EQ(env.ui.Text("编辑j"), typed_meanwhile ? "/typed/java" : "/opt/jdk/bin/java");
    // With the search over, the call returns false and leaves the callback unrun, so the caller
    // has to carry on by itself.
    EXPECT_FALSE(env.seq.WaitsForJavaSearch([&ran] { ran += 100; }));
    EXPECT_EQ(ran, 1);
  }
}

TEST(StartupTest, AChosenJavaPathIsKeptWhileItIsThere) {
  // A null pinned leaves the key out. "<chosen>" stands for the path in the temporary directory,
  // which is known only at run time.
  struct Case {
    const char* name;
    const char* pinned;
    bool exists;
    const char* java_after;
    const char* pinned_after;
  };
  // A pin holds only while its file exists. In the second row the file is gone, so the detected
  // Java is saved and the pin falls back to F.
  for (const Case& c : {Case{"pinned and there", "T", true, "<chosen>", "T"},
                        Case{"pinned but gone", "T", false, "/opt/jdk/bin/java", "F"},
                        Case{"not pinned", "F", true, "/opt/jdk/bin/java", "F"},
                        Case{"no pin key", nullptr, true, "/opt/jdk/bin/java", "<none>"}}) {
    SCOPED_TRACE(c.name);
    Env env;
    const std::string chosen = env.dir.File("my-java");
    if (c.exists) WriteFile(chosen, "");
    env.Set(cfg::kMain, cfg::kJava, chosen);
    if (c.pinned) env.Set(cfg::kMain, cfg::kJavaPinned, c.pinned);
    env.Created();
    const std::string expected = std::string(c.java_after) == "<chosen>" ? chosen : c.java_after;
    EXPECT_EQ(env.Get(cfg::kJava), expected);
    EXPECT_EQ(env.ui.Text("编辑j"), expected);
    EXPECT_EQ(env.settings.ReadSetting(cfg::kMain, cfg::kJavaPinned, "<none>"), c.pinned_after);
  }
}

TEST(StartupTest, TheServerJarDecidesWhichJavaRunsIt) {
  struct Case {
    const char* name;
    std::string version_json;  // empty: the jar has none
    const char* last_java;     // runtime folder of the last start ("" none)
    const char* last_jar;
    const char* pinned;
    const char* saved;  // runtime folder saved as "java"
    const char* expected;
    const char* label;
  };
  // Order of precedence, as the rows show: a pinned path, then the version the jar asks for, then
  // the Java recorded for this same jar, then Java 8. In the third row the jar names no version,
  // but j17 is recorded for server.jar, so j17 replaces the saved j21. In the fourth the record
  // belongs to other.jar, so the choice falls to j8.
  const Case cases[] = {
      {"needs 17", R"({"java_version":17})", "", "", "F", "j21", "j17", "将使用 Java 17（服务端要求 Java 17）"},
      {"needs 21, last started with 8", R"({"java_version":21})", "j8", "server.jar", "F", "j8", "j21",
       "将使用 Java 21（服务端要求 Java 21）"},
      {"old jar keeps the Java that last started it", "", "j17", "server.jar", "F", "j21", "j17",
       "将使用 Java 17（上次启动此服务端所用的 Java）"},
      {"a record of another jar counts for nothing", "", "j17", "other.jar", "F", "j21", "j8",
       "将使用 Java 8（服务端未注明所需版本，优先使用 Java 8）"},
      {"old jar, no record: Java 8", "", "", "", "F", "j21", "j8",
       "将使用 Java 8（服务端未注明所需版本，优先使用 Java 8）"},
      {"the user's choice stays", R"({"java_version":21})", "", "", "T", "j8", "j8",
       "将使用您选择的 Java 8（服务端要求 Java 21，可能无法启动；清空并保存即由开服器选择）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env;
    // Joins the parts exactly as the binDir values below do, so a saved path can be matched with a
    // found runtime.
    auto launcher = [&](const std::string& folder) {
      return env.dir.File(folder) + "/bin/" + std::string(JavaLauncherName());
    };
    std::vector<JavaRuntimeInfo> runtimes;
    for (const auto& [folder, version] : {std::pair{"j8", "1.8.0_392"}, {"j17", "17.0.9"}, {"j21", "21.0.2"}}) {
      platform::MakeDirectory(env.dir.File(folder));
      platform::MakeDirectory(env.dir.File(folder) + "/bin");
      // Empty files are enough: versions come from the hook's list, and a pinned path only has to
      // exist.
      WriteFile(launcher(folder), "");
      runtimes.push_back({version, env.dir.File(folder) + "/bin/"});
    }
    env.runtimes = runtimes;
    // The jar holds a class entry in every case, so without version.json it is still a readable
    // archive that merely names no version.
    std::vector<testing::ZipEntry> entries = {{"net/Main.class", "\xca\xfe\xba\xbe"}};
    if (!c.version_json.empty()) entries.push_back({"version.json", c.version_json});
    WriteFile(env.run.File("server.jar"), testing::StoredZip(entries));
    env.Set(cfg::kMain, cfg::kName, "server.jar");
    env.Set(cfg::kMain, cfg::kJava, launcher(c.saved));
    env.Set(cfg::kMain, cfg::kJavaPinned, c.pinned);
    // An empty string in the table leaves the key unwritten, which differs from saving an empty
    // value.
    if (*c.last_java) env.Set(cfg::kMain, cfg::kLastJava, launcher(c.last_java));
    if (*c.last_jar) env.Set(cfg::kMain, cfg::kLastJavaJar, c.last_jar);

    env.Created();

    EXPECT_EQ(env.Get(cfg::kJava), launcher(c.expected));
    EXPECT_EQ(env.ui.Text("编辑j"), launcher(c.expected));
    EXPECT_EQ(env.ui.Text("java选择说明"), c.label);
    // The detected runtime follows the final choice, also when that is the user's pinned j8 rather
    // than the newest one found.
    EXPECT_EQ(env.seq.DetectedJava().binDir, env.dir.File(c.expected) + "/bin/");
  }
}

TEST(StartupTest, APathJustSavedStaysThoughNoFileIsThereYet) {
  Env env;
  // Ends the search first, so both calls below choose from its result.
  env.Created();
  env.Set(cfg::kMain, cfg::kJava, "/typed/java");
  env.Set(cfg::kMain, cfg::kJavaPinned, "T");
  // With true, a pinned path is kept without a file behind it; the call without an argument
  // further down applies the usual check and drops the pin.
  env.seq.ApplyJavaChoice(true);
  EXPECT_EQ(env.Get(cfg::kJava), "/typed/java");
  // The path matches no found runtime, so the label gives no version.
  EXPECT_EQ(env.ui.Text("java选择说明"), "将使用您选择的 Java（清空并保存即由开服器选择）");
  // At the next start it is gone, and the choice is the manager's again.
  env.seq.ApplyJavaChoice();
  EXPECT_EQ(env.Get(cfg::kJava), "/opt/jdk/bin/java");
  EXPECT_EQ(env.Get(cfg::kJavaPinned), "F");
}

TEST(StartupTest, EncodingBoxesShowTheSavedEncodings) {
  Env env;
  // Two different values, so a box that followed the other one's key would show the wrong index.
  env.Set(cfg::kMain, cfg::kOutEncoding, "UTF-8");
  env.Set(cfg::kMain, cfg::kInEncoding, "ANSI");
  env.Created();
  EXPECT_EQ(env.ui.CurrentIndex("输出编码组合框"), 1);
  EXPECT_EQ(env.ui.CurrentIndex("输入编码组合框"), 2);
}

// Only the exact "ResServer" selects entry 0, and "resserver" falls to entry 1. Absent keys act as
// ResServer and 100. In the last row the alarm is off, so the saved action and threshold are not
// shown: the index stays -1 and the text empty.
TEST(StartupTest, MemoryAlarmAndCrashRestartFollowTheirKeys) {
  struct Case {
    const char* nei;
    const char* action;  // nullptr: key absent
    const char* threshold;
    const char* res;
    bool alarm_on;
    int alarm_index;
    const char* shown_threshold;
    bool restart_checked;
  } cases[] = {
      {"T", "NORes", "250", "T", true, 1, "250", true},
      {"T", nullptr, nullptr, "F", true, 0, "100", false},
      {"T", "resserver", "80", "t", true, 1, "80", false},
      {"F", "ResServer", "250", "T", false, -1, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nei) + " " + (c.action ? c.action : "-") + " " + c.res);
    Env env;
    env.Set(cfg::kMemory, cfg::kAlarmOn, c.nei);
    if (c.action) env.Set(cfg::kMemory, cfg::kAlarmAction, c.action);
    if (c.threshold) env.Set(cfg::kMemory, cfg::kAlarmThreshold, c.threshold);
    env.Set(cfg::kMain, cfg::kCrashRestart, c.res);
    // Begins from the opposite state, so the test sees the start-up switch the alarm off instead
    // of merely finding it off.
    if (!c.alarm_on) {
      env.ui.SetChecked("内存警报", true);
      env.alarm.Start();
    }
    env.crash.Start();

    env.Created();

    EXPECT_EQ(env.ui.IsChecked("内存警报"), c.alarm_on);
    EXPECT_EQ(env.alarm.Interval(), c.alarm_on ? 1000 : 0);
    EXPECT_EQ(env.ui.CurrentIndex("内存警报组合K"), c.alarm_index);
    EXPECT_EQ(env.ui.Text("警报抵制内存"), c.shown_threshold);
    EXPECT_EQ(env.ui.IsChecked("重启机制"), c.restart_checked);
    // Unchecked, the watchdog is stopped; checked, it is left to the launch to arm.
    EXPECT_EQ(env.crash.Interval(), c.restart_checked ? 3000 : 0);
  }
}

TEST(StartupTest, AutoStartShowsTheConsoleAndLaunchesFromAWorker) {
  Env env;
  env.Set(cfg::kMain, cfg::kAutoStart, "T");
  // Created is not used here, because it drains the queue and could run the posted launch before
  // the check that none has happened yet.
  env.seq.OnMainWindowCreated();
  EXPECT_TRUE(env.ui.IsChecked("自动启动"));
  EXPECT_EQ(env.shown_at_once, 1);
  EXPECT_EQ(env.console_switches.size(), 1u);
  EXPECT_EQ(env.fade_ins, 0);
  // The launch reaches the GUI thread through the poster only.
  EXPECT_EQ(env.launches, 0);
  env.RunWorkers();
  EXPECT_EQ(env.launches, 1);

  // A lower-case t is not on: the window fades in as usual and nothing is launched.
  Env lower;
  lower.Set(cfg::kMain, cfg::kAutoStart, "t");
  lower.Created();
  lower.RunWorkers();
  EXPECT_FALSE(lower.ui.IsChecked("自动启动"));
  EXPECT_EQ(lower.fade_ins, 1);
  EXPECT_EQ(lower.launches, 0);
}

TEST(StartupTest, FindFileByExtensionIsExactAndCaseSensitive) {
  TempDir dir;
  // The directory is passed with its trailing slash, as in the other calls here.
  const std::string d = dir.Path() + "/";
  // None of these may match "jar": the case differs, the last extension is txt, the name has no
  // dot, and the final one is a folder.
  WriteFile(dir.File("SERVER.JAR"), "x");
  WriteFile(dir.File("notes.jar.txt"), "x");
  WriteFile(dir.File("jar"), "x");
  ::mkdir(dir.File("folder.jar").c_str(), 0755);
  EXPECT_EQ(FindFileByExtension(d, "jar"), "");
  WriteFile(dir.File("paper-1.20.jar"), "x");
  EXPECT_EQ(FindFileByExtension(d, "jar"), "paper-1.20.jar");
  EXPECT_EQ(FindFileByExtension(d, "JAR"), "SERVER.JAR");
  // A directory that does not exist gives an empty name, the same as no match.
  EXPECT_EQ(FindFileByExtension(dir.File("missing") + "/", "jar"), "");
}

TEST(StartupTest, SearchRunDirectoryFillsTheJarBoxOrSaysNothingWasFound) {
  Env env;
  // Differs from the later server.jar only in case, so the two are separate files only on a
  // case-sensitive file system.
  WriteFile(env.run.File("Server.Jar"), "x");
  env.seq.SearchRunDirectory();
  EXPECT_EQ(env.ui.notices, std::vector<std::string>{" 没有找到，请去资源中心下载并放到运行目录里面！"});
  EXPECT_EQ(env.ui.Text("编辑d"), "");

  // Found in the run directory, whatever the process's own directory is.
  WriteFile(env.run.File("server.jar"), "x");
  env.seq.SearchRunDirectory();
  EXPECT_EQ(env.ui.Text("编辑d"), "server.jar");
  // Still the one notice from the first search; a successful search adds none.
  EXPECT_EQ(env.ui.notices.size(), 1u);
  // The name goes into the box only. Nothing is saved by this search, unlike the automatic check.
  EXPECT_FALSE(env.settings.FileExists());
}

// The times are running sums of the sleeps: 1000, then 3000, 5000 and 7000. The console opens at
// 5000 and again at 7000, and each time the summary is shown once more without its closing line.
TEST(StartupTest, AutoCheckWithoutSettingsFindsJavaAndJar) {
  Env env;
  WriteFile(env.run.File("server.jar"), "x");
  env.seq.RunAutoCheck();
  env.RunWorkers();

  const std::vector<Shown> expected = {
      {0, kSearching},
      {1000, " - java文件路径：/opt/jdk/bin/java\r\n"},
      {1000, "服务端目录里找到jar格式文件：server.jar"},
      {3000, "java路径：\r\n服务端文件名：server.jar\r\n内存：512 - 1024\r\n准备完毕！正在自动打开控制面板..."},
      // Once the console is open, the summary stays without saying it opens.
      {5000, "java路径：\r\n服务端文件名：server.jar\r\n内存：512 - 1024"},
      {5000,
       "java路径：/opt/jdk/bin/java\r\n服务端文件名：server.jar\r\n内存：512 - "
       "1024\r\n准备完毕！正在自动打开控制台！\r\n"},
      {7000, "java路径：/opt/jdk/bin/java\r\n服务端文件名：server.jar\r\n内存：512 - 1024"},
  };
  EXPECT_EQ(env.ui.home, expected);
  EXPECT_EQ(env.console_switches, (std::vector<std::int64_t>{5000, 7000}));
  EXPECT_EQ(env.clock.Sleeps(), (std::vector<int>{1000, 2000, 2000, 2000}));
  // Found values must reach three places: the file, the loaded copy and the boxes.
  EXPECT_EQ(env.Get(cfg::kJava), "/opt/jdk/bin/java");
  EXPECT_EQ(env.Get(cfg::kName), "server.jar");
  EXPECT_EQ(env.settings.Launch().java, "/opt/jdk/bin/java");
  EXPECT_EQ(env.settings.Launch().name, "server.jar");
  EXPECT_EQ(env.ui.Text("编辑j"), "/opt/jdk/bin/java");
  EXPECT_EQ(env.ui.Text("编辑d"), "server.jar");
  EXPECT_TRUE(env.ui.notices.empty());
}

TEST(StartupTest, AutoCheckWithCompleteSettingsOpensTheConsole) {
  Env env;
  env.Set(cfg::kMain, cfg::kJava, "/j/java");
  env.Set(cfg::kMain, cfg::kName, "s.jar");
  // Neither Created nor LoadLaunchConfig ran before this, so the check has to pick up the saved
  // values itself.
  env.seq.RunAutoCheck();
  env.RunWorkers();
  // No search text appears, and the single wait of 2000 ends with the console opening.
  EXPECT_EQ(
      env.ui.home,
      (std::vector<Shown>{
          {0, "java路径：/j/java\r\n服务端文件名：s.jar\r\n内存：512 - 1024\r\n准备完毕！！正在自动打开控制面板！"},
          {2000, "java路径：/j/java\r\n服务端文件名：s.jar\r\n内存：512 - 1024"}}));
  EXPECT_EQ(env.console_switches, std::vector<std::int64_t>{2000});
  EXPECT_EQ(env.clock.Sleeps(), std::vector<int>{2000});
  EXPECT_EQ(env.ui.Text("编辑d"), "s.jar");
}

TEST(StartupTest, AutoCheckWithoutAJarNameEndsWithTheMissingNameText) {
  Env env;
  env.Set(cfg::kMain, cfg::kJava, "/j/java");
  WriteFile(env.run.File("SERVER.JAR"), "x");  // the wrong case is not taken
  env.seq.RunAutoCheck();
  env.RunWorkers();
  // A saved Java path alone is enough for the summary to come first. The missing name is handled
  // afterwards: the search starts at 2000 and gives up at 3000.
  EXPECT_EQ(env.ui.home,
            (std::vector<Shown>{
                {0, "java路径：/j/java\r\n服务端文件名：\r\n内存：512 - 1024\r\n准备完毕！！正在自动打开控制面板！"},
                {2000, "java路径：/j/java\r\n服务端文件名：\r\n内存：512 - 1024"},
                {2000, kSearching},
                {3000, kJarNameNotSet}}));
  EXPECT_EQ(env.Get(cfg::kName), "");
  EXPECT_EQ(env.ui.Text("编辑d"), "");
}

TEST(StartupTest, AutoCheckWithNothingFoundAsksForJava) {
  Env env;
  env.java = {};
  env.seq.RunAutoCheck();
  env.RunWorkers();
  // Both missing texts arrive at 4000, so their order decides what stays on the label: the one
  // about Java is last.
  EXPECT_EQ(env.ui.home,
            (std::vector<Shown>{
                {0, kSearching},
                {1000, kNoJava},
                {2000, "java路径：\r\n服务端文件名：\r\n内存：512 - 1024\r\n准备完毕！正在自动打开控制台！\r\n"},
                {4000, "java路径：\r\n服务端文件名：\r\n内存：512 - 1024"},
                {4000, kNoJarName},
                {4000, kNoJava}}));
  EXPECT_EQ(env.ui.notices, std::vector<std::string>{"没有找到您电脑上的java！"});
  EXPECT_EQ(env.console_switches, std::vector<std::int64_t>{4000});
  // With nothing found there is nothing to save, so no settings file appears.
  EXPECT_FALSE(env.settings.FileExists());
}

TEST(StartupTest, GoingAwayEndsARunningAutoCheckAndDropsWhatItPosted) {
  // Built by hand instead of through Env, because the sequence has to go away while the UI, clock
  // and poster live on.
  TempDir dir;
  RunDir run(dir.Path());
  Settings settings(run);
  FakeClock clock;
  HomeUi ui(clock);
  QueuePoster poster;
  TickTimer a("a", 1000), b("b", 3000), c("c", 3000);
  auto seq = std::make_unique<StartupSequence>(
      run, settings, ui, poster, clock,
      StartupSequence::Timers{.memory_alarm = a, .crash_watchdog = b, .player_list = c}, StartupSequence::Hooks{});
  seq->RunAutoCheck();
  // The worker now waits for its first step to run on the GUI thread, which never comes.
  seq.reset();
  // The step is still queued and is drained now, after its sequence is gone. It must do nothing,
  // which the empty label and the absence of sleeps confirm.
  EXPECT_GE(poster.Drain(), 1);
  EXPECT_TRUE(ui.home.empty());
  EXPECT_TRUE(clock.Sleeps().empty());
}

}  // namespace
}  // namespace vestrant
