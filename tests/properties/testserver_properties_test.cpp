// A file saved by the page is the file the server runs with: the Java test
// server started with `java -jar` in a temporary run directory.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "properties/properties_page.h"
#include "server/console_process.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::ReadFile;
using testing::TempDir;

#ifdef VESTRANT_PROPERTIES_SERVER_JAR

// A loopback port nobody listens on right now.
int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

bool CanConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// The server under test; stopped on every way out of the test, with "stop"
// first and by force if it does not go.
class RunningServer {
 public:
  explicit RunningServer(const std::string& run_dir) {
    const std::string line = std::string("\"") + VESTRANT_PROPERTIES_JAVA +
                             "\" -Xms16m -Xmx128m -Djline.terminal=jline.UnsupportedTerminal -jar server.jar nogui";
    started_ = console_.Start(line, run_dir, 0);
    if (!started_) return;
    reader_ = std::thread([this] {
      for (;;) {
        std::string bytes = console_.Read(4096);
        std::lock_guard<std::mutex> lock(mutex_);
        if (bytes.empty()) {
          ended_ = true;
          changed_.notify_all();
          return;
        }
        output_ += bytes;
        changed_.notify_all();
      }
    });
  }
  ~RunningServer() { Stop(); }

  bool Started() const { return started_; }

  bool WaitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      return output_.find(text) != std::string::npos || ended_;
    }) && output_.find(text) != std::string::npos;
  }

  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  // True when the server went on "stop".
  bool Stop() {
    if (!started_ || stopped_) return exited_on_stop_;
    stopped_ = true;
    SendConsoleCommand(console_, "stop");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (console_.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    exited_on_stop_ = !console_.IsRunning();
    if (!exited_on_stop_) {
      if (auto child = console_.Current()) child->Terminate();
    }
    if (reader_.joinable()) reader_.join();
    return exited_on_stop_;
  }

 private:
  ConsoleProcess console_;
  bool started_ = false;
  bool stopped_ = false;
  bool exited_on_stop_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool ended_ = false;
};

TEST(TestServerPropertiesTest, TheServerRunsWithWhatThePageSaved) {
  TempDir run;
  std::filesystem::copy_file(VESTRANT_PROPERTIES_SERVER_JAR, run.File("server.jar"));
  FakeUi ui;
  PropertiesPage page(RunDir(run.Path()), ui, nullptr);

  // Saved before the server's first start: the page writes the file itself.
  const int first_port = FreeLoopbackPort();
  ASSERT_GT(first_port, 0);
  page.ShowInitialValues();
  ui.SetText("编辑框_端口", std::to_string(first_port));
  page.Save();
  ASSERT_EQ(ui.notices.size(), 1u);
  {
    RunningServer server(run.Path());
    ASSERT_TRUE(server.Started());
    EXPECT_TRUE(server.WaitFor("Starting Minecraft server on *:" + std::to_string(first_port) + "\n"))
        << server.Output();
    EXPECT_TRUE(server.WaitFor("Default game type: SURVIVAL")) << server.Output();
    ASSERT_TRUE(server.WaitFor("Done (")) << server.Output();
    EXPECT_TRUE(CanConnect(first_port));
    EXPECT_TRUE(server.Stop()) << server.Output();
  }

  // The server has written its own file (its key order, "\n" line ends);
  // the page edits that one in place.
  const std::string server_file = ReadFile(run.File("server.properties"));
  ASSERT_NE(server_file.find("#Minecraft server properties"), std::string::npos) << server_file;
  // The page wrote only the port; the keys it left out run with the
  // server's defaults, never as "false" or empty.
  for (const char* line : {"\nonline-mode=true\n", "\npvp=true\n", "\ndifficulty=1\n", "\nmax-players=20\n",
                           "\nspawn-monsters=true\n", "\ngamemode=0\n"}) {
    EXPECT_NE(server_file.find(line), std::string::npos) << line << server_file;
  }
  page.Load();
  EXPECT_EQ(ui.Text("编辑框_端口"), std::to_string(first_port));
  const int second_port = FreeLoopbackPort();
  ASSERT_GT(second_port, 0);
  ui.SetText("编辑框_端口", std::to_string(second_port));
  ui.SetCurrentIndex("组合框_服务器模式", 1);  // 创造
  page.Save();
  // The server's own file with the two values changed, every other byte kept.
  std::string expected = server_file;
  for (auto [from, to] :
       {std::pair{"server-port=" + std::to_string(first_port), "server-port=" + std::to_string(second_port)},
        {std::string("gamemode=0"), std::string("gamemode=1")}}) {
    const std::size_t at = expected.find("\n" + from + "\n");
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at + 1, from.size(), to);
  }
  const std::string saved = ReadFile(run.File("server.properties"));
  EXPECT_EQ(saved, expected);
  {
    RunningServer server(run.Path());
    ASSERT_TRUE(server.Started());
    EXPECT_TRUE(server.WaitFor("Starting Minecraft server on *:" + std::to_string(second_port) + "\n"))
        << server.Output();
    EXPECT_TRUE(server.WaitFor("Default game type: CREATIVE")) << server.Output();
    ASSERT_TRUE(server.WaitFor("Done (")) << server.Output();
    EXPECT_TRUE(CanConnect(second_port));
    EXPECT_TRUE(server.Stop()) << server.Output();
  }
  EXPECT_TRUE(ui.boxes.empty());
}

#else

TEST(TestServerPropertiesTest, TheServerRunsWithWhatThePageSaved) {
  GTEST_SKIP() << "the Java test server was not built (no JDK 17)";
}

#endif

}  // namespace
}  // namespace vestrant
