/*
 * Drives ServerControl against a real child process while a fake UI records what the user would
 * see. The first argument on the child's command line picks its behaviour, and UseCustomLine puts
 * that line in the settings for Launch to read. Worker threads hand UI changes to a queue that
 * runs only when the test thread drains it, so the test thread plays the GUI thread. The usual
 * order is therefore to set the line, launch, pump until the status arrives, join the workers,
 * drain once more and then compare. A few tests leave out the pumping on purpose, to see what
 * happens while the GUI side stands still.
 */
#include "server/server_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/codepage.h"
#include "platform/child_process.h"
#include "platform/fs.h"
#include "platform/process_kill.h"
#include "players/player_list.h"
#include "server/console_output.h"
#include "base/bytes.h"
#include "base/window_spec.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::QueuePoster;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The helper program that stands where Java would. It is the first word of each custom line, so
// messages that name the Java in use are expected to name this path.
const std::string kChild = VESTRANT_TEST_CHILD;
// Given to the control as the plugin's bytes; the plugin file is compared with it after a launch.
constexpr std::string_view kArchive = "PK-test-archive";

// The child's first line of output, however the reads split it.
std::string FirstLine(platform::ChildProcess& child) {
  // Gathers pieces until a newline comes, as one read may bring only part of the line. At most 200
  // waits of 50 ms, about 10 seconds, keep a silent child from hanging the test.
  std::string line;
  for (int i = 0; i < 200 && line.find('\n') == std::string::npos; ++i) {
    if (child.WaitReadable(50)) line += child.Read(64);
  }
  // Without a newline, find gives npos and everything read so far is returned, so a caller has to
  // check the result.
  return line.substr(0, line.find('\n'));
}

// Holds the control and all it works with. Members are built in the order they are declared and
// destroyed in reverse, so control stands last: it is handed references to the others, and they
// are there before it and after it.
class ServerControlTest : public ::testing::Test {
 protected:
  ServerControlTest()
      : run_dir(dir.Path()),
        settings(run_dir),
        text(ui, poster, timers),
        control(run_dir, settings, console, text, ui, poster, SystemClock(),
                ServerControl::Timers{.player_list = player_list, .crash_watchdog = crash}, kArchive) {
    // The buttons as they are with no server running. WaitStopped and the button checks rely on
    // Launch changing them from here.
    ui.SetEnabled("开服", true);
    ui.SetEnabled("关服", false);
    ui.SetEnabled("强关", false);
  }

  // Runs the GUI side until the predicate holds or time runs out.
  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 30000) {
    // Posted work runs here, on the calling thread; a false result means the time ran out.
    return poster.DrainUntil(done, timeout_ms);
  }

  // The end of the process alone is not enough, since the status and the button follow through the
  // queue. They are not enough either: Stop sets both at once, while the server may still be
  // running. Launch turns 开服 off before it returns, so a wait begun right after a successful start
  // cannot end too early.
  bool WaitStopped() {
    return PumpUntil([&] { return !console.IsRunning() && ui.Text("状态") == kStatusStopped && ui.IsEnabled("开服"); });
  }

  // The path is quoted so that blanks in it do not split it. A failed ASSERT here leaves only this
  // helper; the test itself goes on.
  void UseCustomLine(const std::string& args) { ASSERT_TRUE(settings.WriteCustomArgs("\"" + kChild + "\" " + args)); }

  // The control leaves a server running when it goes; a test does not.
  void TearDown() override {
    // GoogleTest calls this after a failed ASSERT too, so the long sleeping children do not
    // outlive their test.
    if (auto child = console.Current(); child && child->IsRunning()) child->Terminate();
  }

  // First, so that the directory is still there while everything declared below it is destroyed.
  TempDir dir;
  RunDir run_dir;
  Settings settings;
  ConsoleProcess console;
  FakeUi ui;
  TimerRegistry timers;
  // Keeps what the workers post until a test drains it; tests use this to hold back the GUI side.
  QueuePoster poster;
  // Launch is expected to start this one; an interval of 0 means a timer is stopped.
  TickTimer player_list{"玩家列表判断时钟", PlayerList::kPeriodMs};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  ConsoleText text;
  ServerControl control;
};

// The whole string is compared, so a changed order or blank fails. A default config still gives a
// line: empty quotes for Java, 512M and 1024M for the heap, and nothing after "-jar ".
TEST(LaunchLineTest, BuiltExactlyWithInitialHeapFirst) {
  LaunchConfig cfg;
  cfg.java = "C:\\J\\bin\\javaw.exe";
  cfg.name = "server.jar";
  EXPECT_EQ(BuildLaunchCommandLine(cfg),
            "\"C:\\J\\bin\\javaw.exe\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar server.jar");
  EXPECT_EQ(BuildLaunchCommandLine(LaunchConfig{}),
            "\"\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar ");
  // A name with blanks is one word for Java.
  cfg.name = "my server 1.20.jar";
  EXPECT_EQ(BuildLaunchCommandLine(cfg),
            "\"C:\\J\\bin\\javaw.exe\" -Xms512M -Xmx1024M "
            "-Djline.terminal=jline.UnsupportedTerminal -jar \"my server 1.20.jar\"");
}

// xmx1 is the largest heap and xmx2 the initial one, both plain numbers. 1024 with 1024 passes,
// while 512 with 1024 fails because the initial size would exceed the largest. A unit letter, an
// empty value, zero, a negative number and one of eleven digits are refused as well.
TEST(LaunchLineTest, MemorySizesMustMakeASoundLine) {
  struct Case {
    const char* xmx1;
    const char* xmx2;
    // True when CheckMemorySizes should return an empty text, which is how it says that the sizes
    // can be used.
    bool ok;
  };
  for (Case c :
       {Case{"1024", "512", true}, Case{"1024", "1024", true}, Case{"1G", "512", false}, Case{"1024", "", false},
        Case{"0", "0", false}, Case{"512", "1024", false}, Case{"-5", "1", false}, Case{"99999999999", "1", false}}) {
    LaunchConfig cfg;
    cfg.xmx1 = c.xmx1;
    cfg.xmx2 = c.xmx2;
    EXPECT_EQ(CheckMemorySizes(cfg).empty(), c.ok) << c.xmx1 << " / " << c.xmx2;
  }
}

// With no name set, the path in the message ends at the separator after the directory. The
// watchdog is started first so that its interval of 3000 afterwards shows that a launch failing
// this early neither stops nor rearms it.
TEST_F(ServerControlTest, MissingJarWithoutNameShowsBothMessagesAndStartsNothing) {
  crash.Start();
  control.Launch();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].flags, mb::kIconError);
  EXPECT_EQ(ui.boxes[0].text,
            "无法找到服务端文件！解决方法如下：\r\n - 如果您已有服务端，请去系统设置界面设置服务端名\r\n - "
            "如果您没有，请先去资源中心或网络上获取服务端。");
  const std::string console_text = text.Snapshot();
  const std::string sep(platform::PathSeparator());
  // rfind with position 0 can match only at the front, so this is a "starts with" check; later
  // tests use the same form.
  EXPECT_EQ(console_text.rfind("用户设置的" + dir.Path() + sep + "不存在！\r\n解决方法：", 0), 0u);
  EXPECT_NE(console_text.find("\r\n错误：无法找到服务端文件！"), std::string::npos);
  EXPECT_TRUE(ui.IsEnabled("开服"));
  // The fixture had turned this button off, so it is the failed launch that turned it on.
  EXPECT_TRUE(ui.IsEnabled("关服"));
  EXPECT_FALSE(console.IsRunning());
  // 0 stands for no process.
  EXPECT_EQ(console.GetProcessId(), 0);
  EXPECT_EQ(crash.Interval(), 3000) << "watchdog untouched";
}

// Once a name is set the box quotes it and speaks of a failed start, and the console has a blank
// before 错误 that the nameless case lacks. Both wordings are compared so that neither replaces the
// other.
TEST_F(ServerControlTest, MissingJarWithNameNamesItInQuotes) {
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kName, "server.jar"));
  control.Launch();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "开启服务器失败！原因是：\r\n服务器目录下的\"server.jar\"未找到，请确认您的服务端是否存在.详情看控制台！");
  const std::string sep(platform::PathSeparator());
  EXPECT_NE(text.Snapshot().find("用户设置的" + dir.Path() + sep + "server.jar不存在！"), std::string::npos);
  EXPECT_NE(text.Snapshot().find("\r\n 错误：无法找到服务端文件！"), std::string::npos);
  EXPECT_FALSE(console.IsRunning());
}

// The jar exists, so the launch gets past the missing file and reaches the memory check. "1G"
// fails there because the value has to be a bare number, and the text quotes it both in the box
// and on the console.
TEST_F(ServerControlTest, BrokenMemorySizesAreReportedNotLaunched) {
  WriteFile(dir.File("server.jar"), "jar");
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kName, "server.jar"));
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kXmx1, "1G"));
  control.Launch();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("最大内存的值“1G”"), std::string::npos);
  EXPECT_NE(text.Snapshot().find("最大内存的值“1G”"), std::string::npos);
  EXPECT_FALSE(console.IsRunning());
  EXPECT_TRUE(ui.IsEnabled("开服"));
}

TEST_F(ServerControlTest, CustomLineIsUsedWholeAndOutputShown) {
  UseCustomLine("text \"started ok\"");
  control.Launch();
  EXPECT_FALSE(ui.IsEnabled("开服"));
  EXPECT_TRUE(ui.IsEnabled("关服"));
  EXPECT_TRUE(ui.IsEnabled("强关"));
  // Launch itself sets this, before anything is pumped.
  EXPECT_EQ(player_list.Interval(), 3000);
  ASSERT_TRUE(WaitStopped());
  // The status can arrive before the reader is finished; joining makes sure all the output is in
  // the snapshot.
  control.JoinWorkers();
  const std::string shown = text.Snapshot();
  const std::string custom = settings.ReadCustomArgs();
  EXPECT_EQ(shown.rfind("成功获取至用户所设置的自定义启动参数。\r\n用户自定义的启动参数为：\r\n" + custom +
                            "\r\n自定义参数开服器将忽略所有自动选项，直接由此参数直接启动服务器。\r\n"
                            "正在运行自定义参数........\r\n"
                            "正在启动服务器,如果长期无响应请重新启动服务器或确认自定义参数......\r\n",
                        0),
            0u);
  // Nobody called Stop, so the end is reported as unexpected, directly after the server's last
  // output.
  EXPECT_TRUE(shown.ends_with("started ok\r\n" + UnexpectedEndText(0, -1))) << shown;
  EXPECT_EQ(ui.Text("状态"), kStatusStopped);
}

// The second launch has to replace the stale bytes: a plugin file that is already there is no
// reason to skip the write.
TEST_F(ServerControlTest, PluginIsWrittenAtEveryLaunch) {
  UseCustomLine("exit 0");
  control.Launch();
  ASSERT_TRUE(WaitStopped());
  EXPECT_EQ(ReadFile(dir.File("plugins/[MC]Vestrant.jar")), kArchive);
  WriteFile(dir.File("plugins/[MC]Vestrant.jar"), "stale");
  control.Launch();
  ASSERT_TRUE(WaitStopped());
  EXPECT_EQ(ReadFile(dir.File("plugins/[MC]Vestrant.jar")), kArchive);
}

// A line break is not an empty setting, so the custom path is taken. The three breaks expected are
// the one after the label, the setting itself and the one that follows it. The failure is looked
// for before any pumping, so Launch has to report it itself, and the status and the button still
// come back.
TEST_F(ServerControlTest, CustomLineOfOnlyALineBreakIsUsedAndItsFailureSaid) {
  ASSERT_TRUE(settings.WriteCustomArgs("\r\n"));
  control.Launch();
  EXPECT_NE(text.Snapshot().find("用户自定义的启动参数为：\r\n\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.Snapshot().find("无法启动服务器进程"), std::string::npos);
  ASSERT_TRUE(WaitStopped());
}

// The watchdog is set by the setting at each launch, not by what it did before. It is running at
// first, yet the launch without crash_restart stops it and hides the label; the launch with the
// setting on starts it at 3000 and shows the label.
TEST_F(ServerControlTest, LaunchArmsOrStopsTheCrashWatchdog) {
  UseCustomLine("exit 0");
  crash.Start();
  ui.SetVisible("自动崩溃启动", true);
  control.Launch();
  EXPECT_EQ(crash.Interval(), 0);
  EXPECT_FALSE(ui.IsVisible("自动崩溃启动"));
  ASSERT_TRUE(WaitStopped());
  settings.Guard().crash_restart = true;
  control.Launch();
  EXPECT_EQ(crash.Interval(), 3000);
  EXPECT_TRUE(ui.IsVisible("自动崩溃启动"));
  ASSERT_TRUE(WaitStopped());
}

TEST_F(ServerControlTest, SecondLaunchWhileRunningIsRefused) {
  UseCustomLine("echo \"" + dir.File("stdin.txt") + "\"");
  control.Launch();
  // This status comes through the queue, so the server is known to be up before the second launch
  // is tried.
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  const auto pid = console.GetProcessId();
  control.Launch();
  // The same process id shows that the first server was neither replaced nor restarted.
  EXPECT_EQ(console.GetProcessId(), pid);
  EXPECT_NE(text.Snapshot().find("服务器已经在运行中"), std::string::npos);
  control.Stop();
  ASSERT_TRUE(WaitStopped());
}

TEST_F(ServerControlTest, EachLaunchReadsTheEncodingsAndStartsAFreshRun) {
  UseCustomLine("exit 0");
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kOutEncoding, "ANSI"));
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kInEncoding, "UTF-8"));
  // Left over from an earlier run; if Launch kept it, the new server would be judged by the old
  // one's output.
  console.Encoding().NoteUtf8Line();  // what the last server showed
  control.Launch();
  EXPECT_EQ(console.Encoding().OutputMode(), ConsoleEncodingMode::kAnsi);
  EXPECT_EQ(console.Encoding().InputMode(), ConsoleEncodingMode::kUtf8);
  EXPECT_FALSE(console.Encoding().SeenUtf8Line());
  ASSERT_TRUE(WaitStopped());
  // Missing keys are "auto".
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kOutEncoding, ""));
  // Without its hyphen the value is not recognised and falls back to automatic, as an empty one
  // does. The modes set by the launch before must not linger.
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kInEncoding, "utf8"));
  control.Launch();
  EXPECT_EQ(console.Encoding().OutputMode(), ConsoleEncodingMode::kAuto);
  EXPECT_EQ(console.Encoding().InputMode(), ConsoleEncodingMode::kAuto);
  ASSERT_TRUE(WaitStopped());
}

TEST_F(ServerControlTest, TheLaunchLinesEncodingOptionDecidesTheRunAndIsSaid) {
  // As on a Chinese Windows.
  const std::unique_ptr<platform::CodePage> gbk = platform::CodePage::Named("GBK");
  ASSERT_NE(gbk, nullptr);
  console.Encoding().UseCodePage(*gbk);
  // The doubled backslash hands the child a backslash and an n, which it turns into a line break
  // itself. The -D option is just another argument to the child; it is the control that reads it
  // from the line.
  UseCustomLine("text \"ok\\n\" -Dfile.encoding=UTF-8");
  control.Launch();
  EXPECT_TRUE(console.Encoding().SeenUtf8Line()) << "known before any output";
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  poster.Drain();
  const std::string said = "已判定服务器控制台编码为 UTF-8（启动参数 -Dfile.encoding=UTF-8），命令将以此编码发送。";
  const std::string shown = text.Snapshot();
  ASSERT_NE(shown.find(said), std::string::npos) << shown;
  // The first and the last place found are the same, so the text occurs exactly once.
  EXPECT_EQ(shown.find(said), shown.rfind(said)) << "said once";
  // The code page made above is destroyed when this body ends, before the fixture's console, so
  // the system's page is put back first.
  console.Encoding().UseCodePage(platform::CodePage::System());
}

// The release follows from the class file version: 65 less 44 gives Java 21, and the 52 of the
// running Java is Java 8. The notice names the version needed, not the one found.
TEST_F(ServerControlTest, AServerThatRefusesItsJavaNamesTheReleaseItNeeds) {
  const std::string refusal =
      "Exception in thread main java.lang.UnsupportedClassVersionError: net/minecraft/bundler/Main has been compiled "
      "by a more recent version of the Java Runtime (class file version 65.0), this version of the Java Runtime "
      "only recognizes class file versions up to 52.0";
  // Twice, as a launcher and the server it starts both may say it: one notice.
  UseCustomLine("args \"" + refusal + "\" \"" + refusal + "\"");
  control.Launch();
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  poster.Drain();
  const std::string notice = "此服务端需要 Java 21 或更新版本，当前使用的 Java 为：" + kChild;
  EXPECT_EQ(ui.notices, std::vector<std::string>{notice});
  EXPECT_NE(text.Snapshot().find("\r\n[开服器信息] " + notice + "\r\n"), std::string::npos) << text.Snapshot();
  EXPECT_NE(text.Snapshot().find("class file version 65.0"), std::string::npos) << "the server's own line stays";
}

// The same exception as for a server, but the line before it says that Foo.jar could not be
// loaded, and the server goes on to its Done line. The notice must therefore blame the plugin;
// telling the user that the server needs Java 21 would be wrong here.
TEST_F(ServerControlTest, APluginThatRefusesItsJavaIsNamedNotTheServer) {
  UseCustomLine(
      "text \"[16:18:12 ERROR]: Could not load 'plugins/Foo.jar' in folder 'plugins'\\norg.bukkit.plugin."
      "InvalidPluginException: java.lang.UnsupportedClassVersionError: foo/Foo has been compiled by a more recent "
      "version of the Java Runtime (class file version 65.0), this version of the Java Runtime only recognizes class "
      "file versions up to 52.0\\n[16:18:13 INFO]: Done (4.1s)!\\n\"");
  control.Launch();
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  poster.Drain();
  const std::string notice = "插件 Foo.jar 需要 Java 21 或更新版本，当前使用的 Java 为：" + kChild;
  EXPECT_EQ(ui.notices, std::vector<std::string>{notice});
  EXPECT_NE(text.Snapshot().find("[开服器信息] " + notice), std::string::npos) << text.Snapshot();
}

TEST_F(ServerControlTest, TheLineFilterSeesEachLineAndDropsWhatItRefuses) {
  int runs = 0;
  std::vector<std::string> seen;
  // The callback may run on another thread than the test, so both take this lock around the list.
  // The run counter needs none, as it is checked as soon as Launch returns.
  std::mutex mutex;
  control.FilterLines({.new_run = [&] { ++runs; },
                       .shown =
                           [&](std::string_view line) {
                             std::lock_guard<std::mutex> lock(mutex);
                             seen.emplace_back(line);
                             // An empty view drops the line from the console. The filter has still
                             // seen it, so it is in the list but not in the snapshot.
                             if (line.find("drop") != std::string_view::npos) return std::string_view();
                             // The front of a line can be left out too.
                             return line.starts_with("[last") ? line.substr(1) : line;
                           }});
  UseCustomLine("args first drop-me last");
  control.Launch();
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  std::lock_guard<std::mutex> lock(mutex);
  // Each with its line end, as the child wrote it.
  for (std::string& line : seen) {
    EXPECT_TRUE(line.ends_with("\n")) << line;
    line.erase(line.find_last_not_of("\r\n") + 1);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"[first]", "[drop-me]", "[last]"}));
  EXPECT_NE(text.Snapshot().find("[first]"), std::string::npos);
  EXPECT_EQ(text.Snapshot().find("[drop-me]"), std::string::npos);
  // "[last]" went in and the filter returned it from its second character on, so "last]" is what
  // may be shown.
  EXPECT_NE(text.Snapshot().find("last]"), std::string::npos);
  EXPECT_EQ(text.Snapshot().find("[last]"), std::string::npos);
}

TEST_F(ServerControlTest, StopSendsStopClearsPlayersAndDisarmsTheWatchdog) {
  const std::string in = dir.File("stdin.txt");
  UseCustomLine("echo \"" + in + "\"");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  ui.SetItems("列表框1", {"A", "B"});
  // Set after the launch, so the restart setting is on when Stop runs and the watchdog still has
  // to be off afterwards.
  settings.Guard().crash_restart = true;
  control.Stop();
  // Checked without pumping: Stop changes the UI itself and does not wait for the server to end.
  EXPECT_EQ(ui.Text("状态"), kStatusStopped);
  EXPECT_TRUE(ui.Items("列表框1").empty());
  EXPECT_TRUE(ui.IsEnabled("开服"));
  EXPECT_FALSE(crash.Running()) << "a stop the user asked for stays stopped";
  EXPECT_FALSE(ui.IsVisible("自动崩溃启动"));
  ASSERT_TRUE(WaitStopped());
  // The child copies its input to this file. The control ends a command with a carriage return and
  // a line feed.
  EXPECT_EQ(ReadFile(in), "stop\r\n");
}

TEST_F(ServerControlTest, CommandBoxPlaceholderEnterAndSend) {
  const std::string in = dir.File("stdin.txt");
  UseCustomLine("echo \"" + in + "\"");
  control.Launch();
  ui.SetText("命令框", std::string(kCommandPlaceholder));
  // Focus empties the box only when it holds the placeholder; any other text is the user's and
  // stays.
  control.OnCommandBoxFocus();
  EXPECT_EQ(ui.Text("命令框"), "");
  ui.SetText("命令框", "say hi");
  control.OnCommandBoxFocus();
  EXPECT_EQ(ui.Text("命令框"), "say hi") << "a second focus keeps the user's text";
  // 65 is the letter A and 13 is Enter, the one key of the two that sends.
  control.OnCommandBoxKey(65);
  EXPECT_EQ(ui.Text("命令框"), "say hi");
  control.OnCommandBoxKey(13);
  EXPECT_EQ(ui.Text("命令框"), "");
  control.OnCommandBoxKey(13);  // an empty box sends an empty line
  // A line break would reach the server as two commands, so the whole text is refused and none of
  // it is sent.
  ui.SetText("命令框", "say a\r\nop b");
  control.SendFromCommandBox();
  EXPECT_EQ(ui.Text("命令框"), "say a\r\nop b") << "a refused text stays to be mended";
  EXPECT_NE(text.Snapshot().find("指令中不能含有换行"), std::string::npos);
  // Up walks back through what was typed; the refused text is not in it.
  control.OnCommandBoxHistoryKey(kKeyUp);
  // The empty line sent after "say hi" is not in the history either, or Up would bring that back
  // first.
  EXPECT_EQ(ui.Text("命令框"), "say hi");
  control.OnCommandBoxHistoryKey(kKeyEscape);
  EXPECT_EQ(ui.Text("命令框"), "");
  ui.SetText("命令框", "stop");
  control.SendFromCommandBox();
  ASSERT_TRUE(WaitStopped());
  // Three sends and three lines: the command, the empty one and the stop. Nothing of the refused
  // text is among them.
  EXPECT_EQ(ReadFile(in), "say hi\r\n\r\nstop\r\n");
}

TEST_F(ServerControlTest, ForceKillAsksFirstThenEndsOwnServer) {
  UseCustomLine("sleep 60000");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return console.IsRunning(); }));
  ui.answers = {mb::kIdNo};
  control.ForceKill();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "强制关闭服务器可能会使服务器有所损失，请谨慎选择。");
  EXPECT_EQ(ui.boxes[0].flags, (mb::kYesNo | mb::kIconWarning));
  // Gives a kill that was wrongly started the time to take effect before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(console.IsRunning()) << "No leaves the server alone";

  ui.answers = {mb::kIdYes};
  control.ForceKill();
  // The question answered No, the question answered Yes, and then the result, which is why index 2
  // is looked at below.
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[2].text, "已强制关闭服务器！服务器可能会有所损失！");
  EXPECT_EQ(ui.boxes[2].flags, mb::kIconInformation);
  ASSERT_TRUE(WaitStopped());
}

// The child prints the server's own warning, and the control turns it into a notice. A box would
// wait for an answer that the user did not ask to give, so none may open.
TEST_F(ServerControlTest, PortInUseIsANoticeNotABoxAndBringsButtonsBack) {
  UseCustomLine("text \"[12:00:00 WARN]: Perhaps a server is already running on that port?\\n\"");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return !ui.notices.empty(); }));
  EXPECT_EQ(ui.notices[0], kPortInUseMessage);
  EXPECT_TRUE(ui.boxes.empty()) << "the server's output opens no box";
  // 关服 too while it runs, but this server may have ended by now, which
  // turns 关服 off; 开服 is on either way.
  EXPECT_TRUE(ui.IsEnabled("开服"));
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  poster.Drain();
  EXPECT_FALSE(ui.IsEnabled("关服")) << "nothing is left to stop once it ended";
  EXPECT_NE(text.Snapshot().find("服务器端口或ip冲突"), std::string::npos);
  EXPECT_NE(text.Snapshot().find(std::string(kPortInUseMessage)), std::string::npos) << "said in 信息EX too";
}

// The limit counts what the control writes itself as well, so the end message takes some of the
// 300 places and the rest go to the newest of the 1000 lines. INFO comes out as 信息 because lines
// are translated before they are kept.
TEST_F(ServerControlTest, AFloodKeepsTheNewestLinesOfTheConsole) {
  text.SetMaxLines(300);
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "[1 INFO]: line " + std::to_string(i) + "\\n";
  UseCustomLine("text \"" + lines + "\"");
  control.Launch();
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  EXPECT_EQ(text.LineCount(), 300u);
  const std::string kept = text.Snapshot();
  EXPECT_EQ(kept.find("line 0\n"), std::string::npos) << "the oldest lines went";
  EXPECT_NE(kept.find("[1 信息]: line 999"), std::string::npos) << kept.substr(kept.size() - 200);
}

// No server is needed here. An append starts the refresh timer through the queue, and a tick
// copies the text to the box and stops the timer, so a burst of output costs one update of the
// box.
TEST_F(ServerControlTest, ConsoleBoxIsRefreshedWithWholeCharacters) {
  text.Set("服");
  text.Append("务器");
  poster.Drain();
  EXPECT_TRUE(text.RefreshTimer().Running());
  text.RefreshTimer().Tick();
  EXPECT_EQ(ui.Text("信息EX"), "服务器");
  EXPECT_FALSE(text.RefreshTimer().Running());
  const std::string han = "端";
  // 端 takes three bytes in UTF-8. Only the first is appended here, so the tick has to leave the
  // box as it was until the other two come.
  text.Append(han.substr(0, 1));
  poster.Drain();
  text.RefreshTimer().Tick();
  EXPECT_EQ(ui.Text("信息EX"), "服务器") << "half a character waits";
  text.Append(han.substr(1));
  poster.Drain();
  text.RefreshTimer().Tick();
  EXPECT_EQ(ui.Text("信息EX"), "服务器端");
}

TEST_F(ServerControlTest, PortInUseDoesNotHoldTheReader) {
  // The warning, then more output than a pipe holds: a reader that waited
  // for the box would leave this server blocked and running.
  UseCustomLine("textflood \"[12:00:00 WARN]: Perhaps a server is already running on that port?\\n\" 300000");
  // Atomic, because the observer adds to it while the test thread is still waiting.
  std::atomic<std::size_t> read{0};
  control.ObserveOutput([&](std::string_view chunk) { read += chunk.size(); });
  control.Launch();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Nothing is drained in this loop, so the server can end only if the reader empties the pipe
  // without help from the GUI side.
  while (console.IsRunning() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the GUI side does not run meanwhile
  }
  EXPECT_FALSE(console.IsRunning()) << "all the output was read while the GUI thread waited";
  EXPECT_TRUE(ui.notices.empty()) << "the notice is the GUI thread's";
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ui.notices.size(), 1u) << "once, however often the server says it";
  EXPECT_EQ(ui.notices[0], kPortInUseMessage);
  EXPECT_GE(read.load(), 300000u) << "what came meanwhile was read";
  // A long run of the flood's letter, so the output after the warning was shown and not merely
  // counted.
  EXPECT_NE(text.Snapshot().find(std::string(200, 'x')), std::string::npos) << "and shown";
}

TEST_F(ServerControlTest, ServerThatDoesNotReadGetsCommandsRefusedNeverWaitedOn) {
  UseCustomLine("sleep 60000");  // reads nothing
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  // Far more than the pipe and the queue hold together; each call returns at once.
  const std::string line(1000, 'a');
  int taken = 0;
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) {
    if (control.Send("say " + line)) {
      ++taken;
    } else {
      refused = true;
    }
  }
  ASSERT_TRUE(refused);
  EXPECT_GT(taken, 60);
  EXPECT_NE(text.Snapshot().find("服务器没有读取输入，指令未能发送：say aaa"), std::string::npos);
  // A refused command stays in the box to be sent again. The queue is filled
  // up again first: Wine's pipe takes a little more now and then, and a
  // command it took leaves the box, as a sent one does.
  bool kept = false;
  for (int round = 0; round < 20 && !kept; ++round) {
    // The loop body is empty on purpose: the condition does the sending and stops at the first
    // refusal.
    for (int i = 0; i < 1000 && control.Send("say " + line); ++i) {
    }
    ui.SetText("命令框", "say " + line);
    control.SendFromCommandBox();
    kept = ui.Text("命令框") == "say " + line;
  }
  EXPECT_TRUE(kept);
  // A query that still waits is not queued again; it counts as sent.
  EXPECT_TRUE(control.SendQuery("say " + line)) << "the same line waits already";
  // This server reads nothing, so a stop command would never reach it; only the forced end works.
  ui.answers = {mb::kIdYes};
  EXPECT_TRUE(control.ForceKill());
  ASSERT_TRUE(WaitStopped());
}

// The child closes its output but lives on for a while. The end of the output must therefore not
// be taken for the end of the server, and the reader has to wait on the process instead.
TEST_F(ServerControlTest, ReaderPastTheEndOfOutputWaitsForTheServerWithoutSpinning) {
  UseCustomLine("closeout 1500");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  // Counted from here, so the passes made while the server started are left out.
  const long passes_at_start = control.ReaderPasses();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(console.IsRunning());
  // A reader that spun on the ended output would have looked thousands of times.
  EXPECT_LE(control.ReaderPasses() - passes_at_start, 3);
  ASSERT_TRUE(WaitStopped());
  control.JoinWorkers();
  EXPECT_EQ(ui.Text("状态"), kStatusStopped);
}

TEST_F(ServerControlTest, EachLaunchRecordsItsServerUntilItEnds) {
  UseCustomLine("sleep 60000");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return console.IsRunning(); }));
  const std::int64_t pid = console.GetProcessId();
  // The record is the process id, a blank and the start time on one line, then the program's path
  // on the next. The start time tells this process from a later one that got the same id.
  EXPECT_EQ(ReadFile(dir.File("vestrant.pid")), std::to_string(pid) + " " +
                                                    std::to_string(platform::ProcessStartTime(pid)) + "\r\n" +
                                                    platform::ProcessImage(pid) + "\r\n");
  EXPECT_FALSE(platform::ProcessImage(pid).empty());
  // Ended behind the control's back, to show that the record goes with any end of the server and
  // not only with a stop through the control.
  console.Current()->Terminate();
  ASSERT_TRUE(WaitStopped());
  EXPECT_FALSE(platform::PathExists(dir.File("vestrant.pid")));
}

TEST_F(ServerControlTest, ForceKillWithoutOwnServerEndsOnlyTheRecordedOne) {
  // A server an earlier run of the manager left behind, and records of it
  // true and forged. Every end goes through the seam, which lets only the
  // left server and what it started go.
  std::shared_ptr<platform::ChildProcess> left =
      platform::ChildProcess::Start("\"" + kChild + "\" spawn 60000", dir.Path(), 0);
  ASSERT_TRUE(left);
  // With "spawn" the child starts a process of its own and prints its id as the first line.
  const std::int64_t grandchild = ToInt(FirstLine(*left));
  ASSERT_GT(grandchild, 0);
  const std::uint64_t started = platform::ProcessStartTime(left->Pid());
  const std::string image = platform::ProcessImage(left->Pid());
  ASSERT_NE(started, 0u);
  ASSERT_FALSE(image.empty());
  // Static because the lambda given to the seam captures nothing and so can use only variables of
  // static duration.
  static std::vector<std::int64_t> ended_ids;
  static std::vector<std::int64_t> allowed;
  allowed = {left->Pid(), grandchild};
  ended_ids.clear();
  // Each attempt is noted before it is judged, so an attempt on a process that is not allowed
  // still shows up in the comparison, though it does no harm.
  platform::detail::SetEndProcessForTesting([](std::int64_t id) {
    ended_ids.push_back(id);
    return std::find(allowed.begin(), allowed.end(), id) != allowed.end() && platform::detail::EndProcess(id);
  });
  const std::string pid = std::to_string(left->Pid());
  const std::string head = pid + " " + std::to_string(started) + "\r\n";
  struct Case {
    const char* what;
    // Empty means that no record file is written at all.
    std::string record;
    std::string box;
  };
  // The true record has to come last, since it ends the server that the cases before it need
  // alive. A start time that is off by 7 means the id was reused, and is treated as if there were
  // no server; a wrong or absent program path gives a refusal that names the process.
  const Case cases[] = {
      {"no record", "", std::string(kNothingToKillText)},
      {"garbage", "java.exe\r\n", std::string(kNothingToKillText)},
      {"pid 1", "1 " + std::to_string(platform::ProcessStartTime(1)) + "\r\n" + image + "\r\n",
       NotEndedText(1, platform::ServerCheck::kInvalidPid)},
      {"recycled pid", pid + " " + std::to_string(started + 7) + "\r\n" + image + "\r\n",
       std::string(kNothingToKillText)},
      {"another program", head + kChild + ".not-it\r\n",
       NotEndedText(left->Pid(), platform::ServerCheck::kOtherProgram)},
      {"no program", head, NotEndedText(left->Pid(), platform::ServerCheck::kOtherProgram)},
      {"the server", head + image + "\r\n", std::string(kForceKilledText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.boxes.clear();
    const std::string path = dir.File("vestrant.pid");
    platform::RemoveFile(path);
    if (!c.record.empty()) WriteFile(path, c.record);
    ui.answers = {mb::kIdYes};
    const bool ended = control.ForceKill();
    EXPECT_EQ(ended, c.box == kForceKilledText);
    // The question comes first whatever the record says; the second box is the outcome.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, c.box);
    if (ended) {
      EXPECT_TRUE(left->WaitExit(10000));
      EXPECT_FALSE(platform::PathExists(path));
      // The server and what it started, nothing else.
      EXPECT_EQ(ended_ids, (std::vector<std::int64_t>{left->Pid(), grandchild}));
    } else {
      // Holds for each case before the last: a refused record must not even lead to an attempt.
      EXPECT_TRUE(ended_ids.empty());
      EXPECT_FALSE(left->WaitExit(50)) << "an unrelated program is left alone";
    }
  }
  // The seam is shared by the whole program, so the real function is put back for the tests that
  // follow.
  platform::detail::SetEndProcessForTesting(nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The grandchild is not this process's own child and cannot be waited on through a handle here,
  // so its start time is polled until it reads 0, for at most 10 seconds.
  while (platform::ProcessStartTime(grandchild) != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(platform::ProcessStartTime(grandchild), 0u) << "what the server started ended with it";
}

// A new server beside the recorded one would share its directory, and a new record would lose
// track of the old server. The launch therefore has to stop before it writes anything, and the
// record must stay the same byte for byte.
TEST_F(ServerControlTest, ALaunchWhileTheRecordedServerRunsIsRefusedAndKeepsTheRecord) {
  std::shared_ptr<platform::ChildProcess> left =
      platform::ChildProcess::Start("\"" + kChild + "\" sleep 60000", dir.Path(), 0);
  ASSERT_TRUE(left);
  const std::string record = std::to_string(left->Pid()) + " " +
                             std::to_string(platform::ProcessStartTime(left->Pid())) + "\r\n" +
                             platform::ProcessImage(left->Pid()) + "\r\n";
  WriteFile(dir.File("vestrant.pid"), record);
  UseCustomLine("sleep 60000");
  control.Launch();
  EXPECT_FALSE(console.IsRunning());
  EXPECT_NE(text.Snapshot().find("服务器仍在运行（进程 " + std::to_string(left->Pid()) + "），请先关闭它。"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("vestrant.pid")), record);
  EXPECT_TRUE(ui.IsEnabled("开服"));
  // Once it is gone, the next launch goes ahead and records its own.
  left->Terminate();
  // The record is still there, so the next launch is let through only because its process has
  // really ended.
  ASSERT_TRUE(left->WaitExit(10000));
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return console.IsRunning(); }));
  // Compares the id and the blank after it: for 1234 the first five characters. The blank keeps a
  // longer id that begins the same from matching.
  EXPECT_EQ(ReadFile(dir.File("vestrant.pid")).substr(0, std::to_string(console.GetProcessId()).size() + 1),
            std::to_string(console.GetProcessId()) + " ");
  console.Current()->Terminate();
  ASSERT_TRUE(WaitStopped());
}

// Without disarming, the watchdog would take the forced end for a crash and start the server
// again. Only the timer is stopped: the setting stays on, which is why the later launch arms it
// with nothing set in between.
TEST_F(ServerControlTest, AfterForceKillTheCrashWatchdogWaitsForTheNextLaunch) {
  settings.Guard().crash_restart = true;
  UseCustomLine("sleep 60000");
  control.Launch();
  ASSERT_TRUE(PumpUntil([&] { return console.IsRunning(); }));
  EXPECT_TRUE(crash.Running());
  ui.answers = {mb::kIdYes};
  ASSERT_TRUE(control.ForceKill());
  EXPECT_FALSE(crash.Running());
  EXPECT_FALSE(ui.IsVisible("自动崩溃启动"));
  ASSERT_TRUE(WaitStopped());
  UseCustomLine("exit 0");
  control.Launch();
  EXPECT_TRUE(crash.Running()) << "the next launch arms it again";
  ASSERT_TRUE(WaitStopped());
}

TEST_F(ServerControlTest, UpdatesOfAnOlderLaunchAreDropped) {
  UseCustomLine("exit 0");
  control.Launch();
  const unsigned first = control.LaunchNumber();
  // Gone, with its last updates still waiting for the GUI thread.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits without draining, so the first run's closing updates are certain to be in the queue when
  // the second launch begins.
  while (!control.AllWorkersDone() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  UseCustomLine("sleep 60000");
  control.Launch();
  EXPECT_EQ(control.LaunchNumber(), first + 1);
  EXPECT_FALSE(ui.IsEnabled("开服"));
  // Delivers the first run's updates after the second launch. They belong to an older launch
  // number, so they may change neither the button nor the status.
  poster.Drain();
  EXPECT_FALSE(ui.IsEnabled("开服")) << "the first server's end does not re-enable it";
  EXPECT_NE(ui.Text("状态"), kStatusStopped);
  ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
}

}  // namespace
}  // namespace vestrant
