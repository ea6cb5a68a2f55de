// The monitor's figures from the real system: memory from /proc and limits,
// the echo through an ICMP socket. Only loopback is ever pinged.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/memory.h"
#include "platform/ping.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "tools/monitor_panel.h"

namespace vestrant {
namespace {

using platform::MemoryKind;
using platform::QueryMemoryMb;

TEST(SystemMemoryTest, FiguresAreWholeMegabytesWithinTheirTotals) {
  const long long total = QueryMemoryMb(MemoryKind::kTotalPhysical);
  const long long available = platform::FreePhysicalMemoryMb();
  EXPECT_GT(total, 0);
  EXPECT_GT(available, 0);
  EXPECT_LE(available, total);
  // The same figure, read again a moment later: other programs may have
  // taken or given back a little meanwhile.
  EXPECT_NEAR(available, QueryMemoryMb(MemoryKind::kAvailablePhysical), 64);

  const long long space = QueryMemoryMb(MemoryKind::kTotalVirtual);
  const long long left = QueryMemoryMb(MemoryKind::kAvailableVirtual);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, space) << "this process already uses some of its address space";

  EXPECT_GE(QueryMemoryMb(MemoryKind::kAvailablePageFile), 0);
  EXPECT_LE(QueryMemoryMb(MemoryKind::kAvailablePageFile), QueryMemoryMb(MemoryKind::kTotalPageFile));
}

// Under an address-space limit the space left is the limit minus what the
// process has mapped. Run in a child, so the limit stays there.
TEST(SystemMemoryTest, AvailableVirtualFollowsTheAddressSpaceLimit) {
  const long long used_mb = QueryMemoryMb(MemoryKind::kTotalVirtual) - QueryMemoryMb(MemoryKind::kAvailableVirtual);
  ASSERT_GT(used_mb, 0);
  const long long limit_mb = used_mb + 256;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(limit_mb) * 1048576;
    long long figures[2] = {-2, -2};
    if (::setrlimit(RLIMIT_AS, &limit) == 0) {
      figures[0] = QueryMemoryMb(MemoryKind::kTotalVirtual);
      figures[1] = QueryMemoryMb(MemoryKind::kAvailableVirtual);
    }
    ssize_t ignored = ::write(fds[1], figures, sizeof figures);
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  long long figures[2] = {0, 0};
  ASSERT_EQ(::read(fds[0], figures, sizeof figures), static_cast<ssize_t>(sizeof figures));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(figures[0], limit_mb);
  EXPECT_GE(figures[1], 250);
  EXPECT_LE(figures[1], 256);
}

TEST(SystemPingTest, ResolvesLocalNamesAndRefusesBadAddresses) {
  EXPECT_EQ(platform::ResolveToDottedAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(platform::ResolveToDottedAddress("localhost"), "127.0.0.1");
  // An empty label fails in the resolver itself, before any name server is asked.
  EXPECT_EQ(platform::ResolveToDottedAddress("no-such-host..invalid"), "");
  EXPECT_EQ(platform::ResolveToDottedAddress(""), "");
  EXPECT_EQ(platform::PingOnce("not-an-address", 100), -1);
}

class SystemMonitorTest : public ::testing::Test {
 protected:
  SystemMonitorTest() : run_dir_(dir_.Path()), settings_(run_dir_) {}
  void SetHost(const std::string& host) {
    ASSERT_TRUE(settings_.WriteSetting(monitor::kSection, monitor::kPingHostKey, host));
  }
  testing::TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
  testing::FakeUi ui_;
  testing::QueuePoster poster_;
};

TEST_F(SystemMonitorTest, PingOfLoopbackGivesItsRoundTrip) {
  if (!platform::IcmpAvailable()) {
    GTEST_SKIP() << "NOT TESTED: this machine permits neither ICMP datagram sockets (net.ipv4.ping_group_range) "
                    "nor raw ICMP sockets (CAP_NET_RAW), so no echo of 127.0.0.1 could be sent";
  }
  const int direct = platform::PingOnce("127.0.0.1", 5000);
  EXPECT_GE(direct, 0);
  EXPECT_LT(direct, 1000);

  SetHost("127.0.0.1");
  MonitorPanel panel(settings_, ui_, poster_);
  panel.Refresh();
  const std::string caption = ui_.Text(monitor::kLatencyLabel);
  const std::string prefix = "网络延时：";
  ASSERT_TRUE(caption.starts_with(prefix) && caption.ends_with(" ms")) << caption;
  const std::string number = caption.substr(prefix.size(), caption.size() - prefix.size() - 3);
  ASSERT_FALSE(number.empty()) << caption;
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << caption;
  EXPECT_TRUE(ui_.Text(monitor::kMemoryLabel).ends_with("MB"));
  // The commit limit's rest, as /proc/meminfo gives it: not the 128 TB of
  // address space a 64-bit process could reserve.
  const long long commit_left = QueryMemoryMb(MemoryKind::kAvailablePageFile);
  ASSERT_GE(commit_left, 0);
  const std::string virt = ui_.Text(monitor::kVirtualLabel);
  const long long shown = std::stoll(virt.substr(std::string("剩余虚存：").size()));
  EXPECT_LE(shown, QueryMemoryMb(MemoryKind::kTotalPageFile)) << virt;
  EXPECT_LE(std::llabs(shown - commit_left), 512) << virt;
}

TEST_F(SystemMonitorTest, NameThatDoesNotResolveTimesOut) {
  SetHost("no-such-host..invalid");
  MonitorPanel panel(settings_, ui_, poster_);
  const auto start = std::chrono::steady_clock::now();
  panel.RefreshInBackground();
  // The time-out bounds the wait; the margin is for a machine that is busy.
  const auto deadline = start + std::chrono::milliseconds(monitor::kPingTimeoutMs + 5000);
  while (ui_.Text(monitor::kLatencyLabel) != "网络延时：超时." && std::chrono::steady_clock::now() < deadline) {
    poster_.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：超时.");
}

}  // namespace
}  // namespace vestrant
