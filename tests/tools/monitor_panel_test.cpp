#include "tools/monitor_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::QueuePoster;
using testing::TempDir;

class MonitorPanelTest : public ::testing::Test {
 protected:
  MonitorPanelTest() : run_dir_(dir_.Path()), settings_(run_dir_) { SetHost("127.0.0.1"); }

  void SetHost(const std::string& host) {
    ASSERT_TRUE(settings_.WriteSetting(monitor::kSection, monitor::kPingHostKey, host));
  }

  // Resolves every name to itself unless told otherwise; pings answer from
  // the table, optionally after a gate opens.
  MonitorPanel::Sources Fakes() {
    return MonitorPanel::Sources{
        [this] { return physical_mb_.load(); },
        [this] { return virtual_mb_.load(); },
        [this](const std::string& host) {
          std::lock_guard<std::mutex> lock(mutex_);
          resolved_.push_back(host);
          return unresolvable_.count(host) ? std::string() : host;
        },
        [this](const std::string& address, int timeout_ms) {
          std::shared_future<void> gate;
          int answer;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            pinged_.push_back(address);
            timeouts_.push_back(timeout_ms);
            // The fake window is the test thread's alone.
            if (std::this_thread::get_id() == test_thread_) latency_during_ping_ = ui_.Text(monitor::kLatencyLabel);
            answer = answers_.count(address) ? answers_[address] : 7;
            if (gates_.count(address)) gate = gates_[address];
          }
          if (gate.valid()) gate.wait();
          return answer;
        },
    };
  }

  // Runs posted captions until `count` closures have run in all.
  void DrainUntil(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (drained_ < count && std::chrono::steady_clock::now() < deadline) {
      drained_ += poster_.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(drained_, count);
  }

  TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
  FakeUi ui_;
  QueuePoster poster_;
  int drained_ = 0;
  std::atomic<long long> physical_mb_{2048};
  std::atomic<long long> virtual_mb_{131000};
  std::mutex mutex_;
  std::vector<std::string> resolved_;
  std::vector<std::string> pinged_;
  std::vector<int> timeouts_;
  std::string latency_during_ping_;
  const std::thread::id test_thread_ = std::this_thread::get_id();
  std::map<std::string, int> answers_;
  std::map<std::string, std::shared_future<void>> gates_;
  std::set<std::string> unresolvable_;
};

TEST_F(MonitorPanelTest, RefreshWritesTheThreeCaptions) {
  struct Case {
    long long physical, virt;
    bool resolves;
    int ping;
    std::string memory, virtual_text, latency;
  };
  const Case cases[] = {
      {2048, 131000, true, 12, "剩余内存：2048MB", "剩余虚存：131000MB", "网络延时：12 ms"},
      {0, 3, true, 0, "剩余内存：0MB", "剩余虚存：3MB", "网络延时：0 ms"},
      {512, 1024, true, -1, "剩余内存：512MB", "剩余虚存：1024MB", "网络延时：超时."},
      // A figure the system did not give is not shown as 0 MB free; a system
      // without a commit limit has no such figure at all.
      {-1, -1, false, 5, "剩余内存：未知", "剩余虚存：不适用", "网络延时：超时."},
      {-1, 0, true, 5, "剩余内存：未知", "剩余虚存：0MB", "网络延时：5 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latency + " " + c.memory);
    physical_mb_ = c.physical;
    virtual_mb_ = c.virt;
    answers_["127.0.0.1"] = c.ping;
    unresolvable_.clear();
    if (!c.resolves) unresolvable_.insert("127.0.0.1");
    pinged_.clear();
    MonitorPanel panel(settings_, ui_, poster_, Fakes());
    panel.Refresh();
    EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), c.memory);
    EXPECT_EQ(ui_.Text(monitor::kVirtualLabel), c.virtual_text);
    EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), c.latency);
    // A name that does not resolve is not pinged.
    EXPECT_EQ(pinged_.size(), c.resolves ? 1u : 0u);
  }
  EXPECT_EQ(poster_.Drain(), 0) << "the synchronous refresh posts nothing";
}

// A ping host set empty on the settings page: no lookup, no ping, and the
// caption says why, on both refresh paths.
TEST_F(MonitorPanelTest, AnEmptyPingHostPingsNothing) {
  SetHost("  ");
  MonitorPanel panel(settings_, ui_, poster_, Fakes());
  panel.Refresh();
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：未设置Ping主机");
  EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), "剩余内存：2048MB");
  panel.RefreshInBackground();
  DrainUntil(1);
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：未设置Ping主机");
  EXPECT_TRUE(resolved_.empty());
  EXPECT_TRUE(pinged_.empty());
}

TEST_F(MonitorPanelTest, PingsTheConfiguredHostWithFiveSecondsWhileShowingTesting) {
  SetHost("monitor-host.test");
  MonitorPanel panel(settings_, ui_, poster_, Fakes());
  panel.Refresh();
  ASSERT_EQ(resolved_, std::vector<std::string>{"monitor-host.test"});
  EXPECT_EQ(timeouts_, std::vector<int>{5000});
  EXPECT_EQ(latency_during_ping_, "正在测试...");
}

TEST_F(MonitorPanelTest, TheNameLookupTakesItsTimeFromTheFiveSeconds) {
  MonitorPanel::Sources sources = Fakes();
  auto resolve = sources.resolve;
  sources.resolve = [resolve](const std::string& host) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return resolve(host);
  };
  MonitorPanel panel(settings_, ui_, poster_, sources);
  panel.Refresh();
  ASSERT_EQ(timeouts_.size(), 1u);
  EXPECT_LE(timeouts_[0], 4700);
  EXPECT_GT(timeouts_[0], 0);
}

TEST_F(MonitorPanelTest, BackgroundRefreshReachesTheWindowThroughThePoster) {
  answers_["127.0.0.1"] = 3;
  MonitorPanel panel(settings_, ui_, poster_, Fakes());
  panel.RefreshInBackground();
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "") << "nothing is written from the worker itself";
  DrainUntil(2);
  EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), "剩余内存：2048MB");
  EXPECT_EQ(ui_.Text(monitor::kVirtualLabel), "剩余虚存：131000MB");
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：3 ms");
}

// Two refreshes overlap; the older one's slow ping ends last and must not
// put its figures over the newer ones. The same holds for the synchronous
// refresh after a player action.
TEST_F(MonitorPanelTest, AnOlderRefreshFinishingLateLeavesTheNewerFigures) {
  std::promise<void> slow;
  gates_["slow.test"] = slow.get_future().share();
  answers_["slow.test"] = 4999;
  answers_["fast.test"] = 15;
  answers_["sync.test"] = 25;
  MonitorPanel panel(settings_, ui_, poster_, Fakes());

  SetHost("slow.test");
  panel.RefreshInBackground();
  DrainUntil(1);  // its memory captions and "正在测试..."
  SetHost("fast.test");
  physical_mb_ = 777;
  panel.RefreshInBackground();
  DrainUntil(3);
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：15 ms");
  EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), "剩余内存：777MB");

  physical_mb_ = 1;
  slow.set_value();
  DrainUntil(4);
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：15 ms");
  EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), "剩余内存：777MB");

  // A background refresh still pinging when the player action's refresh runs.
  std::promise<void> slow_again;
  gates_["slow.test"] = slow_again.get_future().share();
  SetHost("slow.test");
  panel.RefreshInBackground();
  DrainUntil(5);
  SetHost("sync.test");
  physical_mb_ = 888;
  panel.Refresh();
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：25 ms");
  slow_again.set_value();
  DrainUntil(6);
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "网络延时：25 ms");
  EXPECT_EQ(ui_.Text(monitor::kMemoryLabel), "剩余内存：888MB");
}

TEST_F(MonitorPanelTest, PanelGoneBeforeItsRefreshEndsPostsNothingThatRuns) {
  std::promise<void> slow;
  gates_["127.0.0.1"] = slow.get_future().share();
  std::thread opener;
  {
    MonitorPanel panel(settings_, ui_, poster_, Fakes());
    panel.RefreshInBackground();
    opener = std::thread([&slow] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      slow.set_value();
    });
  }  // waits for the worker
  opener.join();
  ui_.SetText(monitor::kLatencyLabel, "untouched");
  poster_.Drain();
  EXPECT_EQ(ui_.Text(monitor::kLatencyLabel), "untouched");
}

}  // namespace
}  // namespace vestrant
