// Memory figures, name resolution and the ICMP echo, and the desktop hand-off
// on Windows. The only host asked is this machine's loopback.
#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/memory.h"
#include "platform/ping.h"

namespace vestrant {
namespace {

using platform::MemoryKind;

TEST(SystemWindowsTest, MemoryFiguresAreConsistent) {
  const long long total = platform::QueryMemoryMb(MemoryKind::kTotalPhysical);
  const long long free_mb = platform::FreePhysicalMemoryMb();
  // These come first because a failed query reports -1, which would otherwise pass the "not more
  // than total" comparison below.
  EXPECT_GT(total, 0);
  EXPECT_GT(free_mb, 0);
  EXPECT_LE(free_mb, total);
  EXPECT_EQ(free_mb, platform::QueryMemoryMb(MemoryKind::kAvailablePhysical));
  const long long virtual_total = platform::QueryMemoryMb(MemoryKind::kTotalVirtual);
  EXPECT_LE(platform::QueryMemoryMb(MemoryKind::kAvailableVirtual), virtual_total);
  if (sizeof(void*) == 4) {
    EXPECT_LE(virtual_total, 4096) << "a 32-bit process has at most 4 GB of address space";
  }
  EXPECT_GE(platform::QueryMemoryMb(MemoryKind::kTotalPageFile), 0);
  EXPECT_LE(platform::QueryMemoryMb(MemoryKind::kAvailablePageFile),
            platform::QueryMemoryMb(MemoryKind::kTotalPageFile));
  // The cast makes a kind that is none of the six used above. The expected -1 cannot be mistaken
  // for an amount of memory.
  EXPECT_EQ(platform::QueryMemoryMb(static_cast<MemoryKind>(42)), -1);
}

TEST(SystemWindowsTest, NamesResolveToDottedAddresses) {
  EXPECT_EQ(platform::ResolveToDottedAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(platform::ResolveToDottedAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(platform::ResolveToDottedAddress(""), "");
}

TEST(SystemWindowsTest, EchoFromLoopbackAnswers) {
  // Where ICMP cannot be used the test is skipped, since a failed echo would then say nothing
  // about PingOnce.
  if (!platform::IcmpAvailable()) GTEST_SKIP() << "no ICMP for this process";
  const int ms = platform::PingOnce("127.0.0.1", 2000);
  // 0 is a valid time, as loopback can answer within the first millisecond. A failure is -1, as
  // the next test shows.
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 2000);
}

TEST(SystemWindowsTest, BadAddressIsNoEcho) {
  EXPECT_EQ(platform::PingOnce("not an address", 100), -1);
  EXPECT_EQ(platform::PingOnce("", 100), -1);
  // Five parts: it starts like a valid address, so this fails if only the beginning is looked at.
  EXPECT_EQ(platform::PingOnce("127.0.0.1.5", 100), -1);
}

TEST(SystemWindowsTest, OnlyWebAddressesGoToTheBrowser) {
  // Anything else would be run by the shell as a program or opened as a file.
  EXPECT_FALSE(platform::OpenUrl("C:\\Windows\\notepad.exe"));
  // Has a scheme and slashes like a web address, so finding "://" in the text is not enough to let
  // it through.
  EXPECT_FALSE(platform::OpenUrl("file:///C:/Windows/notepad.exe"));
  EXPECT_FALSE(platform::OpenUrl("-x"));
  EXPECT_FALSE(platform::OpenUrl(""));
  // The editor hand-off is held to the same rule for an empty name as the browser one above.
  EXPECT_FALSE(platform::OpenFileInEditor(""));
}

}  // namespace
}  // namespace vestrant
