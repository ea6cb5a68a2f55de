// The server console on Windows, against our own child program.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/bytes.h"
#include "server/console_process.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;

const std::string kChild = VESTRANT_TEST_CHILD;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Child(const std::string& args) { return Quoted(kChild) + " " + args; }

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

bool ProcessAlive(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  bool alive = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return alive;
}

// The value a new handle gets. Free slots of the handle table are handed out
// again, so handles left open push it up.
std::uintptr_t NextHandleValue() {
  HANDLE e = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const auto v = reinterpret_cast<std::uintptr_t>(e);
  ::CloseHandle(e);
  return v;
}

TEST(ConsoleProcessWindowsTest, NothingBeforeTheFirstStart) {
  ConsoleProcess console;
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(console.GetProcessId(), 0);
  EXPECT_EQ(console.Read(260), "");
  console.WriteLine("stop");
  EXPECT_EQ(console.GetMainWindow(), 0u);
  EXPECT_FALSE(console.PostTextToWindow(0, "x"));
}

TEST(ConsoleProcessWindowsTest, WriteLineDeliversTextAndCrLf) {
  TempDir dir;
  ConsoleProcess console;
  const std::string out = dir.File("in.txt");
  ASSERT_TRUE(console.Start(Child("echo " + Quoted(out)), dir.Path(), SW_HIDE));
  EXPECT_TRUE(console.IsRunning());
  EXPECT_GT(console.GetProcessId(), 0);
  console.WriteLine("stop");
  ASSERT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(ReadFile(out), "stop\r\n");
}

TEST(ConsoleProcessWindowsTest, LongOutputArrivesOverSeveralReadsThenReadIsEmpty) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("flood 100000"), dir.Path(), SW_HIDE));
  int reads = 0;
  std::string all = ReadAll(console, 260, &reads);
  EXPECT_EQ(all.size(), 100000u);
  EXPECT_GE(reads, 100000 / 260);
  ASSERT_TRUE(WaitUntilStopped(console));
  EXPECT_EQ(console.Read(260), "");
}

TEST(ConsoleProcessWindowsTest, DoubleByteCharacterMaySplitBetweenReads) {
  TempDir dir;
  ConsoleProcess console;
  // Two bytes of one GBK character straddle the 3-byte read size.
  ASSERT_TRUE(console.Start(Child("text ab\xBF\xAA" "c"), dir.Path(), SW_HIDE));
  EXPECT_EQ(console.Read(3), "ab\xBF");
  EXPECT_EQ(ReadAll(console, 3), "\xAA" "c");
}

TEST(ConsoleProcessWindowsTest, LineGoesToTheChildUnchangedAndRunsInWorkDir) {
  TempDir dir;
  ConsoleProcess console;
  // No shell: the child's own runtime splits the line, by the Windows rules.
  ASSERT_TRUE(console.Start(Child("args %PATH% * \"a b\" c\\\"d a;b"), dir.Path(), SW_HIDE));
  EXPECT_EQ(ReadAll(console, 260), "[%PATH%]\n[*]\n[a b]\n[c\"d]\n[a;b]\n");
  ASSERT_TRUE(console.Start(Child("pwd"), dir.Path(), SW_HIDE));
  std::string pwd = ReadAll(console, 260);
  ASSERT_FALSE(pwd.empty());
  pwd.pop_back();
  EXPECT_TRUE(EqualsIgnoreCaseAscii(pwd, dir.Path())) << pwd << " vs " << dir.Path();
}

TEST(ConsoleProcessWindowsTest, StandardErrorSharesTheOutputPipe) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("stderr oops"), dir.Path(), SW_HIDE));
  EXPECT_EQ(ReadAll(console, 260), "oops");
}

TEST(ConsoleProcessWindowsTest, FailedStartReportsFalseAndReadsNothing) {
  TempDir dir;
  ConsoleProcess console;
  EXPECT_FALSE(console.Start(Quoted(dir.File("no-such-java.exe")) + " -jar x.jar", dir.Path(), SW_HIDE));
  EXPECT_FALSE(console.IsRunning());
  EXPECT_EQ(console.Read(260), "");
  EXPECT_FALSE(console.Start("", dir.Path(), SW_HIDE));
  EXPECT_FALSE(console.Start("\r\n", dir.Path(), SW_HIDE));
}

TEST(ConsoleProcessWindowsTest, ExitedChildIsNotRunning) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("exit 3"), dir.Path(), SW_HIDE));
  ASSERT_TRUE(WaitUntilStopped(console));
  EXPECT_FALSE(ProcessAlive(static_cast<DWORD>(console.GetProcessId())));
}

// A later child must not inherit our end of an earlier child's input: the
// earlier one would then never see its input end.
TEST(ConsoleProcessWindowsTest, OurPipeEndsAreNotInherited) {
  TempDir dir;
  auto first = std::make_unique<ConsoleProcess>();
  ConsoleProcess second;
  const std::string flag = dir.File("eof.txt");
  ASSERT_TRUE(first->Start(Child("drain " + Quoted(flag)), dir.Path(), SW_HIDE));
  ASSERT_TRUE(second.Start(Child("sleep 30000"), dir.Path(), SW_HIDE));
  first.reset();  // closes our ends of the first child's pipes
  EXPECT_TRUE(WaitFor([&] { return ReadFile(flag) == "eof"; }));
  second.Current()->Terminate();
  EXPECT_TRUE(WaitUntilStopped(second));
}

TEST(ConsoleProcessWindowsTest, NoHandleLeaksOverManyStarts) {
  TempDir dir;
  ConsoleProcess console;
  // One round first: the runtime opens what it keeps for later at first use.
  ASSERT_TRUE(console.Start(Child("text hi"), dir.Path(), SW_HIDE));
  EXPECT_EQ(ReadAll(console, 260), "hi");
  ASSERT_TRUE(WaitUntilStopped(console));
  console.Start(Quoted(dir.File("missing.exe")), dir.Path(), SW_HIDE);
  const std::uintptr_t before = NextHandleValue();
  ASSERT_NE(before, 0u);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(console.Start(Child("text hi"), dir.Path(), SW_HIDE));
    EXPECT_EQ(ReadAll(console, 260), "hi");
    ASSERT_TRUE(WaitUntilStopped(console));
    console.Start(Quoted(dir.File("missing.exe")), dir.Path(), SW_HIDE);
  }
  // Four handles a start (two pipes, two process handles) would add 200.
  EXPECT_LE(NextHandleValue(), before + 16 * 4);  // handle values step by 4
}

TEST(ConsoleProcessWindowsTest, TerminateEndsTheChildAndWhatItStarted) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("spawn 60000"), dir.Path(), SW_HIDE));
  const DWORD grandchild = static_cast<DWORD>(ToInt(ReadLine(console)));
  ASSERT_GT(grandchild, 0u);
  ASSERT_TRUE(ProcessAlive(grandchild));
  EXPECT_TRUE(console.Current()->Terminate());
  EXPECT_TRUE(WaitUntilStopped(console));
  EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(grandchild); }));
  EXPECT_EQ(console.Read(260), "");
  EXPECT_FALSE(console.Current()->Terminate()) << "nothing left to end";
}

TEST(ConsoleProcessWindowsTest, ChildWithoutWindowHasNoMainWindow) {
  TempDir dir;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(Child("sleep 30000"), dir.Path(), SW_HIDE));
  EXPECT_EQ(console.GetMainWindow(), 0u);
  console.Current()->Terminate();
  EXPECT_TRUE(WaitUntilStopped(console));
}

TEST(ConsoleProcessWindowsTest, TextIsTypedIntoTheChildsWindowByteWalk) {
  TempDir dir;
  ConsoleProcess console;
  // "a", one GBK character (lead 0xBF, trail 0xAA), "!": each posted as one
  // character followed by a NUL character. The system hands the double-byte
  // character to the child's ANSI window as its two bytes, lead first.
  ASSERT_TRUE(console.Start(Child("window 7"), dir.Path(), SW_HIDE));
  ASSERT_EQ(ReadLine(console), "ready\n");
  std::uintptr_t window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = console.GetMainWindow()) != 0; }));
  EXPECT_TRUE(console.PostTextToWindow(window, "a\xBF\xAA!"));
  EXPECT_EQ(ReadAll(console, 260), "97\n0\n191\n170\n0\n33\n0\n");
  EXPECT_TRUE(WaitUntilStopped(console));
}

}  // namespace
}  // namespace vestrant
