// Due tasks against the Java test server, started the way a user's server is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/console_process.h"
#include "tasks/task_fixture.h"
#include "tasks/task_scheduler.h"

namespace vestrant {
namespace {

using testing::kSep;
using testing::TaskFixture;

#ifdef VESTRANT_TASKS_SERVER_JAR
constexpr const char* kServerJar = VESTRANT_TASKS_SERVER_JAR;
constexpr const char* kJava = VESTRANT_TASKS_JAVA;
#else
constexpr const char* kServerJar = "";
constexpr const char* kJava = "";
#endif

// The server's output collected on a thread; the server is stopped, and
// killed if need be, whatever the test's outcome.
class RunningServer {
 public:
  explicit RunningServer(ConsoleProcess& console) : console_(console) {
    reader_ = std::thread([this] {
      for (;;) {
        std::string part = console_.Read(260);
        if (part.empty()) break;
        std::lock_guard<std::mutex> lock(mutex_);
        output_ += part;
        changed_.notify_all();
      }
    });
  }
  ~RunningServer() {
    if (console_.IsRunning()) SendConsoleCommand(console_, "stop");
    WaitForExit(std::chrono::seconds(60));
    if (console_.IsRunning()) console_.Current()->Terminate();
    reader_.join();
  }
  bool WaitFor(const std::string& text, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos; });
  }
  bool WaitForExit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (console_.IsRunning() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !console_.IsRunning();
  }
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

 private:
  ConsoleProcess& console_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
};

TEST(TaskSchedulerServerTest, DueTasksTalkToTheServerAndStopIt) {
  if (std::string(kServerJar).empty()) GTEST_SKIP() << "the Java test server was not built";
  TaskFixture f;
  std::filesystem::copy_file(kServerJar, f.dir.File("server.jar"));
  testing::WriteFile(f.dir.File("server.properties"), "server-port=0\n");

  ConsoleProcess console;
  ASSERT_TRUE(console.Start(std::string("\"") + kJava +
                                "\" -Xms16m -Xmx128m -Djline.terminal=jline.UnsupportedTerminal -jar server.jar nogui",
                            f.dir.Path(), 0));
  RunningServer server(console);
  ASSERT_TRUE(server.WaitFor("Done (", std::chrono::seconds(120))) << server.Output();

  TickTimer restart_once("服务器重启时钟", 1000);
  int launches = 0;
  TaskScheduler scheduler(
      f.store, f.list, f.pages, f.timers, [&] { ++launches; },
      [&](std::string_view text) { return SendConsoleCommand(console, text); }, restart_once);
  f.SetFile(TaskFixture::ListSection("1" + kSep + "2" + kSep + "3" + kSep) +
            TaskFixture::Task("1", "0", "0", "say 计划任务 hello", "1", "1") +
            TaskFixture::Task("2", "0", "1", "list", "0", "30") + TaskFixture::Task("3", "2", "0", "NULL", "2", "2"));

  scheduler.Tick();
  EXPECT_TRUE(server.WaitFor("[Server] 计划任务 hello", std::chrono::seconds(60))) << server.Output();
  EXPECT_TRUE(server.WaitFor("There are 0/20 players online:", std::chrono::seconds(60))) << server.Output();
  EXPECT_TRUE(console.IsRunning());
  EXPECT_EQ(f.List(), "2" + kSep + "3" + kSep);

  scheduler.Tick();  // the stop task's turn
  EXPECT_TRUE(server.WaitFor("Stopping server", std::chrono::seconds(60))) << server.Output();
  EXPECT_TRUE(server.WaitForExit(std::chrono::seconds(60)));
  EXPECT_EQ(f.List(), "2" + kSep);
  EXPECT_EQ(launches, 0);
}

}  // namespace
}  // namespace vestrant
