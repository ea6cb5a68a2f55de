// Records of "vestrant.pid" that name a process the manager did not start:
// each ends nothing. The cases that need another user or a pid namespace run
// where the test runs as root with setpriv and unshare at hand.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/window_spec.h"
#include "platform/child_process.h"
#include "platform/fs.h"
#include "platform/process_kill.h"
#include "players/player_list.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

extern char** environ;

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

const std::string kChild = VESTRANT_TEST_CHILD;
constexpr const char* kInNamespace = "VESTRANT_TEST_IN_PID_NAMESPACE";

// Runs a program with these arguments (and one more environment entry) and
// gives its exit status; -1 when it could not run.
int RunProgram(const std::vector<std::string>& args, const std::string& env_entry = "") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  if (!env_entry.empty()) envp.push_back(const_cast<char*>(env_entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Alive(std::int64_t pid, std::uint64_t started) { return platform::ProcessStartTime(pid) == started; }

TEST(ForgedRecordTest, AProcessTheManagerDidNotStartIsNeverEnded) {
  TempDir run, elsewhere;
  struct Case {
    const char* what;
    std::vector<std::string> wrapper;  // put before the test child
    std::string workdir;
    platform::ServerCheck expected;
  };
  std::vector<Case> cases = {
      {"live unrelated process with the right start time",
       {},
       elsewhere.Path(),
       platform::ServerCheck::kOtherDirectory},
  };
  const bool root = ::geteuid() == 0;
  const bool setpriv = root && RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"}) == 0;
  if (setpriv) {
    cases.push_back({"another user's process in the run directory",
                     {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                     run.Path(),
                     platform::ServerCheck::kOtherUser});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line;
    for (const std::string& w : c.wrapper) line += w + " ";
    std::unique_ptr<platform::ChildProcess> other =
        platform::ChildProcess::Start(line + "\"" + kChild + "\" sleep 60000", c.workdir, 0);
    ASSERT_TRUE(other);
    // setpriv runs the child in its own place: wait until it is the child.
    std::string image;
    for (int i = 0; i < 500 && image != platform::detail::ComparablePath(kChild); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      image = platform::ProcessImage(other->Pid());
    }
    ASSERT_EQ(image, platform::detail::ComparablePath(kChild));
    const std::uint64_t started = platform::ProcessStartTime(other->Pid());
    EXPECT_EQ(platform::CheckServerProcess(other->Pid(), started, run.Path(), kChild), c.expected);
    EXPECT_TRUE(Alive(other->Pid(), started));
    other->Terminate();
  }
  if (!setpriv) GTEST_SKIP() << "another user's process needs root and setpriv";
}

// Inside a pid namespace this test program is process 1, with the run
// directory as its working directory: only the id rules it out.
TEST(ForgedRecordTest, ARecordOfProcessOneEndsNothingInAPidNamespace) {
  if (std::getenv(kInNamespace) == nullptr) {
    if (::geteuid() != 0 || RunProgram({"unshare", "--pid", "--fork", "--mount-proc", "true"}) != 0) {
      GTEST_SKIP() << "no pid namespace here (needs root and unshare)";
    }
    const std::string self = platform::ProcessImage(::getpid());
    ASSERT_FALSE(self.empty());
    const int status = RunProgram({"unshare", "--pid", "--fork", "--mount-proc", self,
                                   "--gtest_filter=ForgedRecordTest.ARecordOfProcessOneEndsNothingInAPidNamespace"},
                                  std::string(kInNamespace) + "=1");
    EXPECT_EQ(status, 0) << "the run inside the namespace failed (its output is above)";
    return;
  }
  ASSERT_EQ(::getpid(), 1);
  TempDir dir;
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  RunDir run_dir(dir.Path());
  Settings settings(run_dir);
  ConsoleProcess console;
  testing::FakeUi ui;
  TimerRegistry timers;
  testing::QueuePoster poster;
  TickTimer player_list{"玩家列表判断时钟", PlayerList::kPeriodMs};
  TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  ConsoleText text(ui, poster, timers);
  ServerControl control(run_dir, settings, console, text, ui, poster, SystemClock(),
                        ServerControl::Timers{.player_list = player_list, .crash_watchdog = crash}, "PK");
  ui.SetEnabled("开服", true);
  // Every other process of the namespace: a kill of the group, or of every
  // process, would end it.
  std::unique_ptr<platform::ChildProcess> sibling =
      platform::ChildProcess::Start("\"" + kChild + "\" sleep 60000", dir.Path(), 0);
  ASSERT_TRUE(sibling);
  const std::uint64_t sibling_started = platform::ProcessStartTime(sibling->Pid());
  const std::uint64_t started = platform::ProcessStartTime(1);
  ASSERT_NE(started, 0u);
  WriteFile(dir.File("vestrant.pid"), "1 " + std::to_string(started) + "\r\n" + platform::ProcessImage(1) + "\r\n");
  ui.answers = {mb::kIdYes};
  EXPECT_FALSE(control.ForceKill());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, NotEndedText(1, platform::ServerCheck::kInvalidPid));
  EXPECT_FALSE(platform::KillProcessAndDescendants(1, started));
  EXPECT_FALSE(sibling->WaitExit(200));
  EXPECT_TRUE(Alive(sibling->Pid(), sibling_started));
  // A launch is not refused because of it either.
  EXPECT_EQ(text.Snapshot().find("服务器仍在运行"), std::string::npos);
  sibling->Terminate();
  ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace
}  // namespace vestrant
