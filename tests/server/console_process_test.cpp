// The server console against our own child program, the same cases on every
// system; what the systems answer differently is in support/process_probe.h.
#include "server/console_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/bytes.h"
#include "support/process_probe.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ProcessAlive;
using testing::ProcessReaped;
using testing::ReadFile;
using testing::TempDir;

const std::string kChild = VESTRANT_TEST_CHILD;
// The manager starts the server without a window of its own (SW_HIDE).
constexpr int kHidden = 0;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Child(const std::string& args) { return Quoted(kChild) + " " + args; }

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

// Reads until a whole line is there (or the output ends).
std::string ReadLine(ConsoleProcess& console) {
  std::string line;
  while (line.find('\n') == std::string::npos) {
    std::string part = console.Read(260);
    if (part.empty()) break;
    line += part;
  }
  return line;
}

template <typename Pred>
bool WaitFor(Pred pred, int ms = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

bool WaitUntilStopped(ConsoleProcess& console) {
  return WaitFor([&] { return !console.IsRunning(); });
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
  ASSERT_TRUE(console.Start(Child("echo " + Quoted(out)), dir.Path(), kHidden));
  EXPECT_TRUE(console.IsRunning());
  EXPECT_GT(console.GetProcessId(), 0);
  console.WriteLine("stop");
  ASSERT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(ReadFile(out), "stop\r\n");
}

TEST(ConsoleProcessTest, LongOutputArrivesOverSeveralReadsThenReadIsEmpty) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("flood 100000"), dir.Path(), kHidden));
  int reads = 0;
  std::string all = ReadAll(console, 260, &reads);
  EXPECT_EQ(all.size(), 100000u);
  EXPECT_GE(reads, 100000 / 260);
  ASSERT_TRUE(WaitUntilStopped(console));
  // After the end of the output the read returns at once, empty.
  EXPECT_EQ(console.Read(260), "");
}

TEST(ConsoleProcessTest, MultiByteCharacterMaySplitBetweenReads) {
  TempDir dir;
  ConsoleProcess console;
  // One character of the system's code page (GBK: two bytes, UTF-8: three);
  // its first byte ends the 3-byte read, the rest comes with the next.
  const std::string han = "开";
  ASSERT_GE(han.size(), 2u);
  ASSERT_TRUE(console.Start(Child("text ab" + han + "c"), dir.Path(), kHidden));
  EXPECT_EQ(console.Read(3), "ab" + han.substr(0, 1));
  EXPECT_EQ(ReadAll(console, 3), han.substr(1) + "c");
}

TEST(ConsoleProcessTest, LineGoesToTheChildUnchangedAndRunsInWorkDir) {
  TempDir dir;
  ConsoleProcess console;
  // No shell on any system: nothing is expanded, and the line is split by the
  // Windows rules (by the child's runtime on Windows, by the product elsewhere).
  ASSERT_TRUE(console.Start(Child("args $HOME %PATH% * '*' \"a b\" c\\\"d a;b"), dir.Path(), kHidden));
  EXPECT_EQ(ReadAll(console, 260), "[$HOME]\n[%PATH%]\n[*]\n['*']\n[a b]\n[c\"d]\n[a;b]\n");
  ASSERT_TRUE(console.Start(Child("pwd"), dir.Path(), kHidden));
  std::string pwd = ReadAll(console, 260);
  ASSERT_FALSE(pwd.empty());
  pwd.pop_back();
  // Windows may spell the folder in another case.
  EXPECT_TRUE(std::filesystem::equivalent(pwd, dir.Path())) << pwd << " vs " << dir.Path();
}

TEST(ConsoleProcessTest, StandardErrorSharesTheOutputPipe) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("stderr oops"), dir.Path(), kHidden));
  EXPECT_EQ(ReadAll(console, 260), "oops");
}

TEST(ConsoleProcessTest, FailedStartReportsFalseAndReadsNothing) {
  TempDir dir;
  ConsoleProcess console;
  EXPECT_FALSE(console.Start(Quoted(dir.File("no-such-java.exe")) + " -jar x.jar", dir.Path(), kHidden));
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(console.Read(260), "");
  EXPECT_FALSE(console.Start("", dir.Path(), kHidden));
  EXPECT_FALSE(console.Start("\r\n", dir.Path(), kHidden));
}

TEST(ConsoleProcessTest, ExitedChildIsReapedAndNotRunning) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("exit 3"), dir.Path(), kHidden));
  ASSERT_TRUE(WaitUntilStopped(console));
  // No zombie is left behind.
  EXPECT_TRUE(ProcessReaped(console.GetProcessId()));
}

TEST(ConsoleProcessTest, ChildInheritsOnlyItsStandardStreams) {
  if (!testing::kChildCountsItsDescriptors) GTEST_SKIP() << "the child cannot count its handles here";
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("fds"), dir.Path(), kHidden));
  EXPECT_EQ(ReadLine(console), "3\n");
  console.Current()->Terminate();
  ASSERT_TRUE(WaitUntilStopped(console));
}

// A later child must not inherit our end of an earlier child's input: the
// earlier one would then never see its input end.
TEST(ConsoleProcessTest, OurPipeEndsAreNotInherited) {
  TempDir dir;
  auto first = std::make_unique<ConsoleProcess>();
  ConsoleProcess second;
  const std::string flag = dir.File("eof.txt");
  ASSERT_TRUE(first->Start(Child("drain " + Quoted(flag)), dir.Path(), kHidden));
  ASSERT_TRUE(second.Start(Child("sleep 30000"), dir.Path(), kHidden));
  first.reset();  // closes our ends of the first child's pipes
  EXPECT_TRUE(WaitFor([&] { return ReadFile(flag) == "eof"; }));
  second.Current()->Terminate();
  EXPECT_TRUE(WaitUntilStopped(second));
}

TEST(ConsoleProcessTest, NoHandleLeaksOverManyStarts) {
  TempDir dir;
  ConsoleProcess console;
  const auto round = [&] {
    ASSERT_TRUE(console.Start(Child("text hi"), dir.Path(), kHidden));
    EXPECT_EQ(ReadAll(console, 260), "hi");
    ASSERT_TRUE(WaitUntilStopped(console));
    EXPECT_FALSE(console.Start(Quoted(dir.File("missing.exe")), dir.Path(), kHidden));
  };
  // One round first: a runtime opens what it keeps for later at first use.
  round();
  const std::int64_t before = testing::OpenHandleCount();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 100 && !HasFatalFailure(); ++i) round();
  // A start that left even one of its handles open would add 100.
  EXPECT_LE(testing::OpenHandleCount(), before + testing::kOpenHandleSlack);
}

TEST(ConsoleProcessTest, TerminateEndsTheChildAndWhatItStarted) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("spawn 60000"), dir.Path(), kHidden));
  const std::int64_t grandchild = ToInt(ReadLine(console));
  ASSERT_GT(grandchild, 0);
  ASSERT_TRUE(ProcessAlive(grandchild));
  EXPECT_TRUE(console.Current()->Terminate());
  EXPECT_TRUE(WaitUntilStopped(console));
  // Where the grandchild holds the output pipe too, the read below would
  // wait for it.
  ASSERT_TRUE(WaitFor([&] { return !ProcessAlive(grandchild); }));
  EXPECT_EQ(console.Read(260), "");
  EXPECT_FALSE(console.Current()->Terminate()) << "nothing left to end";
}

TEST(ConsoleProcessTest, ChildWithoutWindowHasNoMainWindow) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("sleep 30000"), dir.Path(), kHidden));
  EXPECT_EQ(console.GetMainWindow(), 0u);
  console.Current()->Terminate();
  EXPECT_TRUE(WaitUntilStopped(console));
}

TEST(ConsoleProcessTest, TextIsTypedIntoTheChildsWindowByteWalk) {
  if (!testing::kChildWindows) GTEST_SKIP() << "no windows to type into here";
  TempDir dir;
  ConsoleProcess console;
  // "a", one GBK character (lead 0xBF, trail 0xAA), "!": each posted as one
  // character followed by a NUL character. The system hands the double-byte
  // character to the child's ANSI window as its two bytes, lead first.
  ASSERT_TRUE(console.Start(Child("window 7"), dir.Path(), kHidden));
  ASSERT_EQ(ReadLine(console), "ready\n");
  std::uintptr_t window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = console.GetMainWindow()) != 0; }));
  EXPECT_TRUE(console.PostTextToWindow(window, "a\xBF\xAA!"));
  EXPECT_EQ(ReadAll(console, 260), "97\n0\n191\n170\n0\n33\n0\n");
  EXPECT_TRUE(WaitUntilStopped(console));
}

}  // namespace
}  // namespace vestrant
