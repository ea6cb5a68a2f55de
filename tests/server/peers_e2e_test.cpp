// A third-party server (flying-squid, on Node.js) started by the manager
// through the custom command line, and a real client (mineflayer) joining it
// as a player: the console, the command box and "关服" against programs this
// project did not write. The peers come from scripts/install-peers.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/players/players_feature.h"
#include "app/status/status_feature.h"
#include "platform/child_process.h"
#include "server/console_output.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;
namespace fs = std::filesystem;

constexpr int kWaitMs = 60000;  // generous: a loaded machine starts Node slowly

std::string PeersDir() { return std::string(VESTRANT_BINARY_DIR) + "/peers"; }
std::string PeerScript(const char* name) { return std::string(VESTRANT_SOURCE_DIR) + "/tests/peers/" + name; }

std::string FindNode() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "node";
    std::error_code ec;
    if (end > start && fs::is_regular_file(candidate, ec)) return candidate.string();
    start = end + 1;
  }
  return "";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One player, driven through its stdin, telling what it sees a line each.
class Bot {
 public:
  Bot(const std::string& node, int port, const std::string& name, const std::string& dir)
      : child_(platform::ChildProcess::Start(Quoted(node) + " " + Quoted(PeerScript("bot.js")) + " " +
                                                 Quoted(PeersDir()) + " " + std::to_string(port) + " " + name,
                                             dir, 0)) {}
  ~Bot() {
    if (child_ && child_->IsRunning()) child_->Terminate();
  }
  bool Started() const { return child_ != nullptr; }
  // Takes what it has written so far; whether `line` is among its lines.
  bool Saw(const std::string& line) {
    while (child_) {
      std::optional<std::string> got = child_->TryRead(4096);
      if (!got || got->empty()) break;
      out_ += *got;
    }
    return ("\n" + out_).find("\n" + line + "\n") != std::string::npos;
  }
  void Say(const std::string& text) { child_->Write(text + "\n"); }
  const std::string& Output() const { return out_; }

 private:
  std::unique_ptr<platform::ChildProcess> child_;
  std::string out_;
};

class PeersEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    node = FindNode();
    if (node.empty()) GTEST_SKIP() << "no node on PATH: the tests with real peers need Node.js";
    if (!fs::is_directory(PeersDir() + "/node_modules/flying-squid") ||
        !fs::is_directory(PeersDir() + "/node_modules/mineflayer")) {
      GTEST_SKIP() << "the Node.js peers are not installed in " << PeersDir() << ": run scripts/install-peers.sh";
    }
    {
      BusyPort probe;  // a free loopback port, let go for the server
      port = probe.Port();
    }
    WriteFile(dir.File("squid.json"), "{\"peers\": \"" + PeersDir() + "\", \"port\": " + std::to_string(port) +
                                          ", \"host\": \"127.0.0.1\", \"online-mode\": false, \"max-players\": 5,"
                                          " \"motd\": \"peers test\", \"version\": \"1.21.4\", \"colors\": true,"
                                          " \"exitFile\": \"exit-code.txt\"}\n");
    // No shell: the manager splits this line itself.
    WriteFile(dir.File("VestrantRun.txt"), Quoted(node) + " " + Quoted(PeerScript("squid.js")) + " squid.json");
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
    ui.Describe(app.get());
    ui.SetEnabled("开服", true);
  }

  void TearDown() override {
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app->Server().Control().JoinWorkers();
  }

  std::string Shown() { return app->Server().Text().Snapshot(); }
  bool Until(const std::function<bool()>& done) { return poster.DrainUntil(done, kWaitMs); }
  bool ConsoleShows(const std::string& part) {
    return Until([&] { return Shown().find(part) != std::string::npos; });
  }
  void Type(const std::string& command) {
    ui.SetText("命令框", command);
    ui.On("命令框").enter();
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  ManualClock clock;
  std::unique_ptr<Application> app;
  std::string node;
  int port = 0;
};

TEST_F(PeersEndToEnd, PlayerChatsInChineseIsKickedAndTheServerStops) {
  app->Server().Launch();
  // Its log lines, coloured and each begun with a prompt and a move to the
  // first column, show as plain text that the rules translate.
  ASSERT_TRUE(ConsoleShows("[信息]: Server listening on port " + std::to_string(port))) << Shown();
  ASSERT_TRUE(Until([&] { return ui.Text("状态") == kStatusRunning; })) << ui.Text("状态");

  Bot bot(node, port, "Steve", dir.Path());
  ASSERT_TRUE(bot.Started());
  ASSERT_TRUE(Until([&] { return bot.Saw("SPAWNED"); })) << bot.Output();
  ASSERT_TRUE(ConsoleShows("127.0.0.1) connected")) << Shown();

  bot.Say("大家好，我是史蒂夫");
  EXPECT_TRUE(ConsoleShows("[信息]: <Steve> 大家好，我是史蒂夫")) << Shown();
  Type("say 你好");
  EXPECT_TRUE(Until([&] { return bot.Saw("CHAT [Server] 你好"); })) << bot.Output();
  Type("kick Steve 再见了 朋友");
  EXPECT_TRUE(Until([&] { return bot.Saw("KICKED 再见了 朋友"); })) << bot.Output();
  EXPECT_TRUE(ConsoleShows("kicked Steve (再见了 朋友)")) << Shown();

  ui.Click("关服");
  ASSERT_TRUE(Until([&] { return !app->Server().Process().IsRunning() && ui.Text("状态") == kStatusStopped; }))
      << Shown();
  EXPECT_EQ(ReadFile(dir.File("exit-code.txt")), "0");

  const std::string shown = Shown();
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  // Each log line starts with its date: the prompt before it was overwritten.
  int log_lines = 0;
  for (std::size_t at = 0; at < shown.size();) {
    std::size_t end = shown.find('\n', at);
    if (end == std::string::npos) end = shown.size();
    const std::string line = shown.substr(at, end - at);
    if (line.find("[信息]: ") != std::string::npos) {
      ++log_lines;
      EXPECT_TRUE(line[0] >= 'A' && line[0] <= 'Z') << line;
    }
    at = end + 1;
  }
  EXPECT_GE(log_lines, 5);
  EXPECT_NE(shown.find("Server is closed."), std::string::npos) << shown;
  // The box shows the same text.
  app->Server().Text().Refresh();
  EXPECT_EQ(ui.Text("信息EX").find('\x1b'), std::string::npos);
  EXPECT_NE(ui.Text("信息EX").find("<Steve> 大家好，我是史蒂夫"), std::string::npos);
}

TEST_F(PeersEndToEnd, ItsStatusShowsOnTheConsolePageAndCountsThePlayers) {
  // The port the manager asks is the one server.properties names.
  WriteFile(dir.File("server.properties"), "server-port=" + std::to_string(port) + "\n");
  app->Server().Launch();
  ASSERT_TRUE(ConsoleShows("Server listening on port " + std::to_string(port))) << Shown();
  auto status_says = [&](const std::function<bool(const std::string&)>& want) {
    for (int i = 0; i < 100; ++i) {
      app->Status().Ask();
      poster.DrainUntil([] { return false; }, 300);
      if (want(ui.Text("服务器状态"))) return true;
    }
    return false;
  };
  ASSERT_TRUE(status_says([](const std::string& l) { return l.rfind("在线 0/5 · 延迟 ", 0) == 0; }))
      << ui.Text("服务器状态");
  EXPECT_NE(ui.Text("服务器状态").find(" ms · 1.21.4 · peers test"), std::string::npos) << ui.Text("服务器状态");
  // It prints no vanilla "Done" line; its answer is its readiness.
  EXPECT_TRUE(app->Players().List().ServerReady());

  Bot bot(node, port, "Steve", dir.Path());
  ASSERT_TRUE(bot.Started());
  ASSERT_TRUE(Until([&] { return bot.Saw("SPAWNED"); })) << bot.Output();
  EXPECT_TRUE(status_says([](const std::string& l) { return l.rfind("在线 1/5", 0) == 0; })) << ui.Text("服务器状态");
  // Neither the plugin nor "list" answers it: the panel shows the status's count.
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:1)");
}

}  // namespace
}  // namespace vestrant
