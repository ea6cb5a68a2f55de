#include "server/console_process.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;

const std::string kChild = VESTRANT_TEST_CHILD;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Everything the child writes until its output ends.
std::string ReadAll(ConsoleProcess& console, std::size_t chunk, int* reads = nullptr) {
  std::string all;
  for (;;) {
    std::string part = console.Read(chunk);
    if (part.empty()) break;
    EXPECT_LE(part.size(), chunk);
    all += part;
    if (reads) ++*reads;
  }
  return all;
}

bool WaitUntilStopped(ConsoleProcess& console) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (console.IsRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') ++count;
    }
    closedir(d);
  }
  return count;
}

TEST(ConsoleProcessTest, NothingBeforeTheFirstStart) {
  ConsoleProcess console;
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(console.GetProcessId(), 0);
  EXPECT_EQ(console.Read(260), "");
  console.WriteLine("stop");  // no child: nothing happens
  EXPECT_EQ(console.GetMainWindow(), 0u);
  EXPECT_FALSE(console.PostTextToWindow(0, "x"));
}

TEST(ConsoleProcessTest, WriteLineDeliversTextAndCrLf) {
  TempDir dir;
  ConsoleProcess console;
  const std::string out = dir.File("in.txt");
  ASSERT_TRUE(console.Start(Quoted(kChild) + " echo " + Quoted(out), dir.Path(), 0));
  EXPECT_TRUE(console.IsRunning());
  EXPECT_GT(console.GetProcessId(), 0);
  console.WriteLine("stop");
  ASSERT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(ReadFile(out), "stop\r\n");
}

TEST(ConsoleProcessTest, LongOutputArrivesOverSeveralReadsThenReadIsEmpty) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " flood 100000", dir.Path(), 0));
  int reads = 0;
  std::string all = ReadAll(console, 260, &reads);
  EXPECT_EQ(all.size(), 100000u);
  EXPECT_GE(reads, 100000 / 260);
  ASSERT_TRUE(WaitUntilStopped(console));
  // After the end of the output the read returns at once, empty.
  EXPECT_EQ(console.Read(260), "");
}

TEST(ConsoleProcessTest, LineIsSplitWithoutShellAndRunsInWorkDir) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " args $HOME '*' \"a;b\"", dir.Path(), 0));
  EXPECT_EQ(ReadAll(console, 260), "[$HOME]\n['*']\n[a;b]\n");
  ASSERT_TRUE(console.Start(Quoted(kChild) + " args \"a b\" c\\\"d", dir.Path(), 0));
  EXPECT_EQ(ReadAll(console, 260), "[a b]\n[c\"d]\n");
  ASSERT_TRUE(console.Start(Quoted(kChild) + " pwd", dir.Path(), 0));
  EXPECT_EQ(ReadAll(console, 260), dir.Path() + "\n");
}

TEST(ConsoleProcessTest, StandardErrorSharesTheOutputPipe) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " stderr oops", dir.Path(), 0));
  EXPECT_EQ(ReadAll(console, 260), "oops");
}

TEST(ConsoleProcessTest, FailedStartReportsFalseAndReadsNothing) {
  TempDir dir;
  ConsoleProcess console;
  EXPECT_FALSE(console.Start(Quoted(dir.File("no-such-java")) + " -jar x.jar", dir.Path(), 0));
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(console.Read(260), "");
  EXPECT_FALSE(console.Start("", dir.Path(), 0));
  EXPECT_FALSE(console.Start("\r\n", dir.Path(), 0));
}

TEST(ConsoleProcessTest, ExitedChildIsReapedAndNotRunning) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " exit 3", dir.Path(), 0));
  ASSERT_TRUE(WaitUntilStopped(console));
  // No zombie is left behind.
  pid_t pid = static_cast<pid_t>(console.GetProcessId());
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
}

TEST(ConsoleProcessTest, ChildInheritsOnlyItsStandardStreams) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " fds", dir.Path(), 0));
  std::string line;
  while (line.find('\n') == std::string::npos) {
    std::string part = console.Read(260);
    ASSERT_FALSE(part.empty());
    line += part;
  }
  EXPECT_EQ(line, "3\n");
  console.Current()->Terminate();
  ASSERT_TRUE(WaitUntilStopped(console));
}

TEST(ConsoleProcessTest, NoDescriptorLeaksOverManyStarts) {
  TempDir dir;
  ConsoleProcess console;
  const int before = OpenDescriptors();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(console.Start(Quoted(kChild) + " text hi", dir.Path(), 0));
    EXPECT_EQ(ReadAll(console, 260), "hi");
    ASSERT_TRUE(WaitUntilStopped(console));
    console.Start(Quoted(dir.File("missing")), dir.Path(), 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ConsoleProcessTest, TerminateEndsTheChild) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Quoted(kChild) + " sleep 60000", dir.Path(), 0));
  EXPECT_TRUE(console.Current()->Terminate());
  EXPECT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(console.Read(260), "");
}

}  // namespace
}  // namespace vestrant
