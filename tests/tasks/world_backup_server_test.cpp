// A backup while the Java test server runs, started the way a user's server
// is: the pause, the save and the resume reach it in that order, in each
// generation's wording, and the backup takes the confirmation from its console.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/bytes.h"
#include "server/console_process.h"
#include "tasks/backup_fixture.h"

namespace vestrant {
namespace {

#ifdef VESTRANT_TASKS_SERVER_JAR
constexpr const char* kServerJar = VESTRANT_TASKS_SERVER_JAR;
constexpr const char* kJava = VESTRANT_TASKS_JAVA;
#else
constexpr const char* kServerJar = "";
constexpr const char* kJava = "";
#endif

// The server's output read on a thread, as the console reader does, and
// handed to the backup piece by piece.
class ServerConsole {
 public:
  ServerConsole(ConsoleProcess& console, WorldBackup& backup) : console_(console) {
    reader_ = std::thread([this, &backup] {
      for (;;) {
        std::string part = console_.Read(260);
        if (part.empty()) break;
        backup.OnConsoleOutput(part);
        std::lock_guard<std::mutex> lock(mutex_);
        output_ += part;
        changed_.notify_all();
      }
    });
  }
  ~ServerConsole() {
    if (console_.IsRunning()) SendConsoleCommand(console_, "stop");
    for (int i = 0; i < 750 && console_.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (console_.IsRunning()) console_.Current()->Terminate();
    reader_.join();
  }
  bool WaitFor(const std::string& text, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos; });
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

TEST(WorldBackupServerTest, SaveOffSaveAllSaveOnReachTheServerInOrderInEachWording) {
  if (std::string(kServerJar).empty()) GTEST_SKIP() << "the Java test server was not built";
  struct Case {
    const char* option;  // in testserver.options
    std::vector<std::string> replies;
  } cases[] = {
      {"", {"CONSOLE: Disabled level saving..", "CONSOLE: Save complete.", "CONSOLE: Enabled level saving.."}},
      {"--save-wording=1.12", {"Turned off world auto-saving", "Saved the world", "Turned on world auto-saving"}},
      {"--save-wording=1.13",
       {"Automatic saving is now disabled", "Saved the game", "Automatic saving is now enabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    testing::BackupFixture f;
    testing::FileMap world = f.MakeWorld("world");
    std::filesystem::copy_file(kServerJar, f.Path("server.jar"));
    f.Write("server.properties", "server-port=0\n");
    f.Write("testserver.options", std::string(c.option) + "\n");

    ConsoleProcess console;
    BackupHooks hooks;
    hooks.is_running = [&] { return console.IsRunning(); };
    hooks.send_command = [&](std::string_view text) { return SendConsoleCommand(console, text); };
    hooks.report = [&](const std::string& m) { f.messages.push_back(m); };
    WorldBackup backup(f.run_dir, f.settings, f.poster, SystemClock(), hooks);
    ASSERT_TRUE(
        console.Start(std::string("\"") + kJava +
                          "\" -Xms16m -Xmx128m -Djline.terminal=jline.UnsupportedTerminal -jar server.jar nogui",
                      f.dir.Path(), 0));
    ServerConsole server(console, backup);
    ASSERT_TRUE(server.WaitFor("Done (", std::chrono::seconds(60))) << server.Output();

    const auto started = std::chrono::steady_clock::now();
    BackupOutcome outcome = backup.RunHere();
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(outcome.ok) << f.AllMessages();
    EXPECT_LT(took, std::chrono::seconds(30)) << "the confirmation was seen, not waited out";
    ASSERT_TRUE(server.WaitFor(c.replies.back(), std::chrono::seconds(20))) << server.Output();
    const std::string out = server.Output();
    std::size_t at = 0;
    for (const std::string& reply : c.replies) {
      std::size_t found = out.find("INFO]: " + reply + "\n", at);
      ASSERT_NE(found, std::string::npos) << reply << " missing or out of order in:\n" << out;
      at = found;
    }
    const std::string messages = f.AllMessages();
    EXPECT_TRUE(Contains(messages, "服务器已保存世界，开始打包。")) << messages;
    EXPECT_FALSE(Contains(messages, "60秒内没有收到")) << messages;
    EXPECT_EQ(testing::FilesOf(testing::ReadArchive(outcome.archive_path)), world);
    EXPECT_TRUE(console.IsRunning());
  }
}

}  // namespace
}  // namespace vestrant
