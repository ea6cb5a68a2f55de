// Ending a process by its executable's name, with the system's snapshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process_kill.h"
#include "server/console_process.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::TempDir;

// The path comes from the build as a macro. The tests put it between escaped quotes on the command
// line, so a path with spaces stays one argument.
const std::string kChild = VESTRANT_TEST_CHILD;

template <typename Pred>
bool WaitFor(Pred pred) {
  // The condition is tried every 10 ms for up to 30 s, and once more after the deadline, so that
  // one which came true during the last sleep still counts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

bool WaitUntilStopped(ConsoleProcess& console) {
  return WaitFor([&] { return !console.IsRunning(); });
}

TEST(ProcessKillWindowsTest, JavaRunsAsJavawOrJava) {
  EXPECT_EQ(platform::JavaProcessNames(), (std::vector<std::string>{"javaw.exe", "java.exe"}));
}

TEST(ProcessKillWindowsTest, NameMatchesWithoutRegardToCase) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start("\"" + kChild + "\" sleep 60000", dir.Path(), SW_HIDE));
  ASSERT_TRUE(console.IsRunning());
  EXPECT_TRUE(platform::KillProcessByName("VESTRANT_TEST_CHILD.EXE"));
  EXPECT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(console.Read(260), "");
}

TEST(ProcessKillWindowsTest, OneProcessPerCall) {
  TempDir dir;
  ConsoleProcess a, b;
  ASSERT_TRUE(a.Start("\"" + kChild + "\" sleep 60000", dir.Path(), SW_HIDE));
  ASSERT_TRUE(b.Start("\"" + kChild + "\" sleep 60000", dir.Path(), SW_HIDE));
  EXPECT_TRUE(platform::KillProcessByName("vestrant_test_child.exe"));
  // The result is dropped because the next check decides: it fails when neither child has ended
  // and also when both have.
  WaitFor([&] { return !a.IsRunning() || !b.IsRunning(); });
  EXPECT_NE(a.IsRunning(), b.IsRunning()) << "exactly one of the two was ended";
  EXPECT_TRUE(platform::KillProcessByName("vestrant_test_child.exe"));
  EXPECT_TRUE(WaitUntilStopped(a));
  EXPECT_TRUE(WaitUntilStopped(b));
}

// The empty name stands for bad input. It has to report false like a name that matches no process.
TEST(ProcessKillWindowsTest, NoMatchEndsNothing) {
  EXPECT_FALSE(platform::KillProcessByName("no-such-program-here.exe"));
  EXPECT_FALSE(platform::KillProcessByName(""));
}

TEST(ProcessKillWindowsTest, NeverEndsTheCallerItself) {
  char self[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string name(self, n);
  // Only the part after the last separator is kept. Were there none, find_last_of would give npos,
  // npos + 1 wraps to 0, and the whole name would stay.
  name = name.substr(name.find_last_of("\\/") + 1);
  EXPECT_FALSE(platform::KillProcessByName(name));
}

}  // namespace
}  // namespace vestrant
