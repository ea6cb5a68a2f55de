// The console's encodings against the real test server, started through the
// manager's own launch: output in UTF-8 or in GBK, commands journalled as the
// bytes the server read. A GBK code page (a Chinese Windows) is stood in for
// by converting to GBK where the system's code page would be used.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/codepage.h"
#include "players/list_reply.h"
#include "players/player_list.h"
#include "players/plugin_archive.h"
#include "server/console_output.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

const std::string kNiHao = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好, UTF-8
const std::string kMing = "\xE5\xB0\x8F\xE6\x98\x8E";   // 小明
// <小明> 你好，世界; the console shows it translated, the chat line whole.
const std::string kChat = "<" + kMing + "> " + kNiHao + "\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C";
constexpr const char* kJournal = "testserver-input.bin";

class ConsoleEncodingEndToEnd : public ::testing::Test {
 protected:
  ConsoleEncodingEndToEnd()
      : run_dir(dir.Path()),
        settings(run_dir),
        text(ui, poster, timers),
        control(run_dir, settings, console, text, ui, poster, SystemClock(),
                ServerControl::Timers{.player_list = player_list_timer, .crash_watchdog = crash},
                players::CompanionPluginArchive()),
        players(run_dir, settings, ui, player_list_timer,
                PlayerList::Hooks{.send = [this](std::string_view t) { SendConsoleCommand(console, t); },
                                  .append_console = [this](std::string_view t) { text.Append(t); },
                                  .refresh_monitor = nullptr,
                                  .server_started = [this] { return control.StatusRunning(); },
                                  .post = [this](std::function<void()> t) { poster.Post(std::move(t)); }}) {
    control.FilterLines(players.LineFilter());
  }

  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    gbk = platform::CodePage::Named("GBK");
    ASSERT_NE(gbk, nullptr);
    ui.SetEnabled("开服", true);
  }

  void TearDown() override {
    if (auto child = console.Current(); child && child->IsRunning()) child->Terminate();
  }

  void UseServer(const std::string& options, const std::string& jar = "server.jar") {
    PrepareServerDir(dir.Path(), jar);
    WriteFile(dir.File("testserver.options"), options + "\n");
    ASSERT_TRUE(UseTestServer(settings, jar));
  }

  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 30000) {
    return poster.DrainUntil(done, timeout_ms);
  }
  bool ConsoleShows(const std::string& part, int timeout_ms = 30000) {
    return PumpUntil([&] { return text.Snapshot().find(part) != std::string::npos; }, timeout_ms);
  }
  bool JournalHolds(const std::string& bytes) {
    return PumpUntil([&] { return ReadFile(dir.File(kJournal)).find(bytes) != std::string::npos; });
  }
  void LaunchAndWait() {
    control.Launch();
    ASSERT_TRUE(ConsoleShows("【已正常启动】")) << text.Snapshot();
    ASSERT_TRUE(PumpUntil([&] { return ui.Text("状态") == kStatusRunning; }));
  }
  void Type(const std::string& command) {
    ui.SetText("命令框", command);
    control.OnCommandBoxKey(13);
  }
  void StopServer() {
    control.Stop();
    ASSERT_TRUE(PumpUntil([&] { return !console.IsRunning(); }));
  }

  std::unique_ptr<platform::CodePage> gbk;
  TempDir dir;
  RunDir run_dir;
  Settings settings;
  ConsoleProcess console;
  FakeUi ui;
  TimerRegistry timers;
  QueuePoster poster;
  TickTimer player_list_timer{"玩家列表判断时钟", PlayerList::kPeriodMs};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  ConsoleText text;
  ServerControl control;
  PlayerList players;
};

// A server on Java 18 or later on a Chinese Windows: it writes and reads UTF-8.
TEST_F(ConsoleEncodingEndToEnd, Utf8ServerOnAGbkSystem) {
  // Without plugins: nothing Chinese before the chat line.
  UseServer("--console-charset=UTF-8 --journal-input --vanilla=1.7");
  console.Encoding().UseCodePage(*gbk);
  LaunchAndWait();
  // Before any UTF-8 line, commands go in the code page.
  Type("say " + gbk->FromUtf8(kNiHao));
  ASSERT_TRUE(JournalHolds("say " + gbk->FromUtf8(kNiHao) + "\r\n"));
  Type("test-chinese-chat");
  ASSERT_TRUE(ConsoleShows(TranslateChunk(gbk->FromUtf8(kChat)))) << text.Snapshot();
  EXPECT_TRUE(console.Encoding().SeenUtf8Line());
  // Now in UTF-8; the server's echo comes back in UTF-8 and shows in GBK.
  Type("say " + gbk->FromUtf8(kNiHao));
  ASSERT_TRUE(JournalHolds("say " + kNiHao + "\r\n"));
  ASSERT_TRUE(ConsoleShows("【服务器】 " + gbk->FromUtf8(kNiHao) + "\n"));
  // A task's command goes the same one way.
  SendConsoleCommand(console, "say task " + gbk->FromUtf8(kMing));
  ASSERT_TRUE(JournalHolds("say task " + kMing + "\r\n"));
  StopServer();
}

// A server on Java 17 or earlier on a Chinese Windows: GBK both ways.
TEST_F(ConsoleEncodingEndToEnd, GbkServerOnAGbkSystem) {
  UseServer("--console-charset=GBK --journal-input");
  console.Encoding().UseCodePage(*gbk);
  LaunchAndWait();
  // The plugin's own Chinese line comes in GBK too.
  ASSERT_TRUE(ConsoleShows(gbk->FromUtf8("Vestrant \xE5\xB7\xB2\xE8\xA3\x85\xE8\xBD\xBD")));  // 已装载
  Type("test-chinese-chat");
  ASSERT_TRUE(ConsoleShows(TranslateChunk(gbk->FromUtf8(kChat)))) << text.Snapshot();
  Type("say " + gbk->FromUtf8(kNiHao));
  ASSERT_TRUE(JournalHolds("say " + gbk->FromUtf8(kNiHao) + "\r\n"));
  ASSERT_TRUE(ConsoleShows("【服务器】 " + gbk->FromUtf8(kNiHao) + "\n"));
  EXPECT_FALSE(console.Encoding().SeenUtf8Line());
  StopServer();
}

TEST_F(ConsoleEncodingEndToEnd, InputSettingOverridesWhatTheOutputShows) {
  UseServer("--console-charset=UTF-8 --journal-input --vanilla=1.13");
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kInEncoding, "ANSI"));
  console.Encoding().UseCodePage(*gbk);
  LaunchAndWait();
  Type("test-chinese-chat");
  ASSERT_TRUE(ConsoleShows(TranslateChunk(gbk->FromUtf8(kChat))));
  Type("say " + gbk->FromUtf8(kNiHao));
  ASSERT_TRUE(JournalHolds("say " + gbk->FromUtf8(kNiHao) + "\r\n"));
  // Saved "UTF-8" takes effect at once.
  ASSERT_TRUE(settings.WriteSetting(cfg::kMain, cfg::kInEncoding, "UTF-8"));
  control.ApplyEncodingSettings();
  Type("say " + gbk->FromUtf8(kNiHao));
  ASSERT_TRUE(JournalHolds("say " + kNiHao + "\r\n"));
  StopServer();
}

// On this system's own code page: the kick of a player with a Chinese name,
// from the list the plugin writes, reaches the server in its bytes.
TEST_F(ConsoleEncodingEndToEnd, KickOfAChinesePlayerFromThePluginsList) {
  UseServer("--console-charset=UTF-8 --journal-input");
  LaunchAndWait();
  const platform::CodePage& cp = platform::CodePage::System();
  Type("test-chinese-chat");
  ASSERT_TRUE(ConsoleShows(TranslateChunk(cp.FromUtf8(kChat)))) << text.Snapshot();
  ASSERT_TRUE(PumpUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        player_list_timer.Tick();
        return ui.Items("列表框1") == std::vector<std::string>{cp.FromUtf8(kMing)};
      },
      15000));
  ui.SetCurrentIndex("列表框1", 0);
  ui.menu_choices = {1};
  players.OnRightClick();
  ASSERT_TRUE(JournalHolds("kick " + kMing + "\r\n"));
  ASSERT_TRUE(ConsoleShows(cp.FromUtf8(kMing) + " lost connection"));
  StopServer();
}

TEST_F(ConsoleEncodingEndToEnd, JarNameWithBlanks) {
  UseServer("", "my server 1.7.10.jar");
  LaunchAndWait();
  EXPECT_NE(text.Snapshot().find("-jar \"my server 1.7.10.jar\""), std::string::npos);
  StopServer();
}

// The replies of servers without the plugin, as the filter sees the real
// output: hidden for the manager's own queries, names from both list forms.
TEST_F(ConsoleEncodingEndToEnd, RepliesOfVanillaServersToTheManagersQueries) {
  for (const char* version : {"1.7", "1.13"}) {
    SCOPED_TRACE(version);
    UseServer(std::string("--vanilla=") + version);
    ManagerQueryFilter filter;
    std::mutex mutex;
    std::string pending;
    std::vector<ManagerQueryFilter::Verdict> verdicts;
    std::vector<std::string> hidden;
    control.ObserveOutput([&](std::string_view chunk) {
      std::lock_guard<std::mutex> lock(mutex);
      pending.append(chunk);
      for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
        const std::string line = pending.substr(0, nl + 1);
        ManagerQueryFilter::Verdict v = filter.Line(line);
        if (v.hide) hidden.push_back(std::string(ConsoleMessage(line)));
        verdicts.push_back(std::move(v));
      }
    });
    LaunchAndWait();
    Type("test-join Alice");
    Type("test-join Bob");
    filter.PluginQuerySent();
    SendConsoleCommand(console, "vestrantplayerlist");
    filter.ListQuerySent();
    SendConsoleCommand(console, "list");
    Type("list");  // the user's own: shown
    Type("say barrier");
    ASSERT_TRUE(ConsoleShows("【服务器】 barrier"));
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_FALSE(filter.Unanswered());
    int plugin_unknown = 0;
    std::vector<std::vector<std::string>> lists;
    for (const auto& v : verdicts) {
      plugin_unknown += v.plugin_unknown;
      if (v.list_done) lists.push_back(v.names);
    }
    EXPECT_EQ(plugin_unknown, 1);
    EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{"Alice", "Bob"}}));
    // 1.7: the unknown reply, the header and its names line; 1.13: the
    // unknown reply, its echo and the one-line list.
    EXPECT_EQ(hidden.size(), 3u) << ::testing::PrintToString(hidden);
    lock.unlock();
    StopServer();
    control.JoinWorkers();
    text.Set("");
  }
}

}  // namespace
}  // namespace vestrant
