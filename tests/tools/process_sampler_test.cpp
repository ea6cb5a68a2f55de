/*
 * Checks the sampler that records free memory and the server's CPU and memory use over time.
 * SampleNow() asks the Sources lambdas, works out the CPU share against the reading before, and
 * stores a sample that Latest() and Samples() give back. Tests with the fake clock change the
 * figures and the time before they call SampleNow(), since the share depends on both. The last two
 * tests use the system clock: one runs the sampler's own thread beside a reader, the other
 * measures a real child process.
 */
#include "tools/process_sampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "platform/child_process.h"
#include "support/fake_clock.h"
#include "support/wine.h"

namespace vestrant {
namespace {

using testing::FakeClock;

// A server whose figures the test sets between samples.
struct FakeServer {
  // 0 means that no server runs.
  std::int64_t pid = 0;
  platform::ProcessStats stats;
  // When false, reading the process fails although its pid is still reported.
  bool readable = true;
  long long free_mb = 2048;

  // The lambdas hold this object's address and read its fields at the time of the sample. The
  // FakeServer must therefore outlive the sampler, and tests declare it first.
  ProcessSampler::Sources Sources(int processors = 4) {
    ProcessSampler::Sources s;
    s.free_physical_mb = [this] { return free_mb; };
    s.server_pid = [this] { return pid; };
    s.process_stats = [this](std::int64_t p, platform::ProcessStats& out) {
      if (p != pid || !readable) return false;
      out = stats;
      return true;
    };
    s.processors = processors;
    s.total_physical_mb = 8192;
    return s;
  }
};

// The share is the CPU time gained, divided by the clock time gone by times the number of
// processors. On four processors, 2000 ms of CPU time in 2000 ms gives 2000 / 8000, or 25 percent.
TEST(ProcessSamplerTest, CpuShareOfTheMachineFromTwoReadingsOfTheSameProcess) {
  struct Step {
    const char* what;
    std::int64_t pid;
    std::int64_t start_mark;
    std::int64_t cpu_ms;  // total CPU time so far
    std::int64_t resident_mb;
    int advance_ms;           // clock before the sample
    double want_cpu;          // -1: not known
    long long want_resident;  // -1: no server
  };
  // The order of the rows matters, as a row is measured against the one before it. The longer gap
  // gives 1000 / 16000, or 6.25; the capped row would come to 28000 / 8000, or 350. Where the pid
  // stays 100 but the start mark goes from 7 to 9, it is another process, and its CPU time must
  // not be compared with the old one's.
  const Step steps[] = {
      {"no server yet", 0, 0, 0, 0, 0, -1, -1},
      {"first reading of a server", 100, 7, 1000, 512, 2000, -1, 512},
      {"one full core of four for 2 s", 100, 7, 3000, 520, 2000, 25, 520},
      {"idle", 100, 7, 3000, 520, 2000, 0, 520},
      {"four cores busy", 100, 7, 11000, 600, 2000, 100, 600},
      {"a longer gap counts", 100, 7, 12000, 600, 4000, 6.25, 600},
      {"more than the machine can do is capped", 100, 7, 40000, 600, 2000, 100, 600},
      {"the id comes back for another process", 100, 9, 100, 300, 2000, -1, 300},
      {"then that one is measured", 100, 9, 1100, 300, 2000, 12.5, 300},
      {"a new server", 200, 9, 5000, 256, 2000, -1, 256},
      {"time standing still tells nothing", 200, 9, 6000, 256, 0, -1, 256},
      {"server gone", 0, 0, 0, 0, 2000, -1, -1},
  };
  FakeServer server;
  FakeClock clock;
  ProcessSampler sampler(server.Sources(4), clock, 0);
  for (const Step& st : steps) {
    server.pid = st.pid;
    // The stats take CPU time in microseconds and memory in bytes, hence the factor 1000 and the
    // shift by 20.
    server.stats = {st.cpu_ms * 1000, st.resident_mb << 20, st.start_mark};
    clock.Advance(st.advance_ms);
    sampler.SampleNow();
    ResourceSample s;
    ASSERT_TRUE(sampler.Latest(s)) << st.what;
    EXPECT_EQ(s.time_ms, clock.NowMs()) << st.what;
    EXPECT_EQ(s.server_running, st.pid != 0) << st.what;
    EXPECT_DOUBLE_EQ(s.server_cpu_percent, st.want_cpu) << st.what;
    EXPECT_EQ(s.server_resident_mb, st.want_resident) << st.what;
    EXPECT_EQ(s.free_physical_mb, 2048) << st.what;
  }
  EXPECT_EQ(sampler.TotalPhysicalMb(), 8192);
}

TEST(ProcessSamplerTest, AnUnreadableServerCountsAsNotRunningAndStartsTheShareAfresh) {
  FakeServer server;
  FakeClock clock;
  ProcessSampler sampler(server.Sources(1), clock, 0);
  server.pid = 42;
  server.stats = {1000000, 100 << 20, 1};
  sampler.SampleNow();
  server.readable = false;
  clock.Advance(2000);
  sampler.SampleNow();
  ResourceSample s;
  ASSERT_TRUE(sampler.Latest(s));
  EXPECT_FALSE(s.server_running);
  EXPECT_EQ(s.server_cpu_percent, -1);
  EXPECT_EQ(s.server_resident_mb, -1);
  // Readable again: the reading before the gap is not used.
  server.readable = true;
  server.stats.cpu_time_us = 2000000;
  clock.Advance(2000);
  sampler.SampleNow();
  ASSERT_TRUE(sampler.Latest(s));
  EXPECT_TRUE(s.server_running);
  // Had the reading from before the gap been kept, 1 s of CPU time over 4 s on one processor would
  // show as 25.
  EXPECT_EQ(s.server_cpu_percent, -1);
}

TEST(ProcessSamplerTest, KeepsTheLastTenMinutesOldestFirst) {
  FakeServer server;
  FakeClock clock;
  ProcessSampler sampler(server.Sources(), clock, 0);
  ResourceSample none;
  // Before the first sample Latest() returns false, so callers must check it before using the
  // result.
  EXPECT_FALSE(sampler.Latest(none));
  EXPECT_TRUE(sampler.Samples().empty());
  for (int i = 1; i <= 3; ++i) {
    clock.Advance(2000);
    sampler.SampleNow();
  }
  std::vector<ResourceSample> few = sampler.Samples();
  ASSERT_EQ(few.size(), 3u);
  EXPECT_EQ(few.front().time_ms, 2000);
  EXPECT_EQ(few.back().time_ms, 6000);
  // From here free_mb carries the sample's number, which lets the newest sample be recognised at
  // the end.
  for (int i = 4; i <= 305; ++i) {
    clock.Advance(2000);
    server.free_mb = i;
    sampler.SampleNow();
  }
  std::vector<ResourceSample> all = sampler.Samples();
  ASSERT_EQ(all.size(), sampler::kCapacity);
  EXPECT_EQ(sampler::kCapacity * sampler::kIntervalMs, 10u * 60 * 1000);
  // The window holds 300 samples, so of 305 the first five have dropped out and number 6 is the
  // oldest.
  EXPECT_EQ(all.front().time_ms, 6 * 2000);
  EXPECT_EQ(all.back().time_ms, 305 * 2000);
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].time_ms - all[i - 1].time_ms, 2000);
  ResourceSample last;
  ASSERT_TRUE(sampler.Latest(last));
  EXPECT_EQ(last.free_physical_mb, 305);
  // The count covers the samples taken, including those no longer kept. It goes on rising once the
  // window is full, so it can tell a reader that something new has come.
  EXPECT_EQ(sampler.SampleCount(), 305u);
}

TEST(ProcessSamplerTest, CurrentValuesAsText) {
  ResourceSample s;
  // A default sample has its figures unknown, and these show as "--".
  EXPECT_EQ(FreeMemoryText(s), "剩余内存：--");
  EXPECT_EQ(ServerCpuText(s), "服务器CPU：--");
  EXPECT_EQ(ServerMemoryText(s), "服务器内存：--");
  s.free_physical_mb = 3072;
  s.server_cpu_percent = 12.46;
  // Zero is a real figure and must not be shown as unknown.
  s.server_resident_mb = 0;
  EXPECT_EQ(FreeMemoryText(s), "剩余内存：3072MB");
  EXPECT_EQ(ServerCpuText(s), "服务器CPU：12.5%");
  EXPECT_EQ(ServerMemoryText(s), "服务器内存：0MB");
  s.server_cpu_percent = 0;
  EXPECT_EQ(ServerCpuText(s), "服务器CPU：0.0%");
  s.server_cpu_percent = 100;
  EXPECT_EQ(ServerCpuText(s), "服务器CPU：100.0%");
}

TEST(ProcessSamplerTest, ThreadSamplesAtItsIntervalWhileReadersReadAndStopsAtOnce) {
  FakeServer server;
  std::atomic<int> asked{0};
  ProcessSampler::Sources sources = server.Sources();
  // Successive samples get successive numbers, so the reader can spot a missing, repeated or
  // misplaced one by comparing neighbours.
  sources.free_physical_mb = [&asked] { return static_cast<long long>(++asked); };
  // Here the interval is 5 ms and the capacity 50. Waiting for 60 samples below makes sure that
  // old ones were dropped while the reader was at work.
  auto sampler = std::make_unique<ProcessSampler>(sources, SystemClock(), 5, 50);
  // A reader on another thread, as the GUI thread reads while the sampler writes.
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      std::vector<ResourceSample> v = sampler->Samples();
      for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i].free_physical_mb != v[i - 1].free_physical_mb + 1) ++bad;
      }
    }
  });
  while (sampler->SampleCount() < 60) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0) << "samples are read whole and in order";
  EXPECT_EQ(sampler->Samples().size(), 50u);
  sampler.reset();
  // Read after the reset, when the sampler's thread must have ended; a later rise would mean that
  // it still runs.
  const int after_stop = asked;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(asked, after_stop) << "no sample after destruction";

  // A sampler waiting for a far-off tick does not hold its owner up.
  auto slow = std::make_unique<ProcessSampler>(server.Sources(), SystemClock(), 3600 * 1000);
  while (slow->SampleCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The next tick is an hour away, so the destructor has to break off the wait. Running it on
  // another thread lets the test put a limit of 10 seconds on it.
  auto gone = std::async(std::launch::async, [&slow] { slow.reset(); });
  EXPECT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(ProcessSamplerTest, MeasuresARealChildProcess) {
  const std::string child_path = VESTRANT_TEST_CHILD;
  auto child = platform::ChildProcess::Start("\"" + child_path + "\" busy 48 3000", ".", 0);
  ASSERT_TRUE(child);
  std::string out;
  // The word may arrive split over several reads, so the pieces are joined before the search.
  // Sampling waits for it, so that the child's memory is in place.
  while (out.find("ready") == std::string::npos) {
    std::string part = child->Read(64);
    ASSERT_FALSE(part.empty()) << "the child ended early";
    out += part;
  }
  const std::int64_t pid = child->Pid();
  std::atomic<std::int64_t> server_pid{pid};
  ProcessSampler sampler(ProcessSampler::SystemSources([&server_pid] { return server_pid.load(); }), SystemClock(), 0);
  // The first sample just sets the starting point; the share comes from the second, 600 ms later.
  sampler.SampleNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  sampler.SampleNow();
  ResourceSample s;
  ASSERT_TRUE(sampler.Latest(s));
  EXPECT_TRUE(s.server_running);
  EXPECT_GE(s.server_resident_mb, 45) << "48 MB were touched";
  EXPECT_LE(s.server_cpu_percent, 100);
  if (testing::RunningUnderWine()) {
    // Wine reports a fixed CPU time for other processes: the share is 0 there.
    EXPECT_GE(s.server_cpu_percent, 0);
  } else {
    EXPECT_GT(s.server_cpu_percent, 0) << "the child keeps a core busy";
  }
  EXPECT_GT(s.free_physical_mb, 0);
  EXPECT_GE(sampler.TotalPhysicalMb(), s.free_physical_mb);
  child->Terminate();
  // Termination may take a moment, so this polls for up to about 5 seconds. The sample after it is
  // needed because Latest() would otherwise still give the one taken while the child ran.
  for (int i = 0; i < 500 && child->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sampler.SampleNow();
  ASSERT_TRUE(sampler.Latest(s));
  EXPECT_FALSE(s.server_running);
  EXPECT_EQ(s.server_resident_mb, -1);
}

}  // namespace
}  // namespace vestrant
