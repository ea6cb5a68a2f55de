// Long runs of the whole manager (the Application, with a recording Ui)
// against the Java test server: the server crashing and relaunched by the
// crash watchdog, and launches followed by orderly stops, many times over.
// Open descriptors, threads and resident memory of this process are taken
// once a cycle, at the same moment (the server just started), and must not
// grow; their maximum is taken at every turn of the loop. The manager's timers are ticked as the front end does, but at
// most 100 ms apart, so a cycle does not wait out the 3 s watchdog periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "platform/fs.h"
#include "reliability/reliability_env.h"
#include "server/console_output.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant::reliability {
namespace {

using namespace vestrant::testing;
using Clock = std::chrono::steady_clock;

// Under a sanitizer freed memory is held back on purpose, so resident memory
// says nothing (the leak checker does), and the sanitizer may start a
// thread of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Sample {
  long descriptors = 0;
  long threads = 0;
  long rss_kb = 0;
};

long StatusField(const std::string& status, const std::string& name) {
  std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) return -1;
  return std::stol(status.substr(at + name.size() + 2));
}

Sample Measure() {
  Sample s;
  // The listing holds one descriptor of its own.
  s.descriptors = static_cast<long>(platform::ListDirectory("/proc/self/fd").size()) - 1;
  std::ifstream in("/proc/self/status");
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string status = "\n" + buf.str();
  s.threads = StatusField(status, "Threads");
  s.rss_kb = StatusField(status, "VmRSS");
  return s;
}

struct Figure {
  long first = -1, last = -1, max = -1;
  void Add(long v) {
    if (first < 0) first = v;
    last = v;
    Peak(v);
  }
  void Peak(long v) { max = std::max(max, v); }
};

struct Figures {
  Figure descriptors, threads, rss_kb;
  void Add(const Sample& s) {
    descriptors.Add(s.descriptors);
    threads.Add(s.threads);
    rss_kb.Add(s.rss_kb);
  }
  void Peak(const Sample& s) {
    descriptors.Peak(s.descriptors);
    threads.Peak(s.threads);
    rss_kb.Peak(s.rss_kb);
  }
  void Print(const char* what, int cycles) const {
    std::printf(
        "[ figures  ] %s, %d cycles: descriptors first %ld last %ld max %ld; threads first %ld last %ld "
        "max %ld; resident memory first %ld kB last %ld kB max %ld kB\n",
        what, cycles, descriptors.first, descriptors.last, descriptors.max, threads.first, threads.last, threads.max,
        rss_kb.first, rss_kb.last, rss_kb.max);
  }
};

class LongRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
    PrepareServerDir(dir.Path(), "server.jar");
    app = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, SystemClock());
    Settings& settings = app->GetSettings();
    ASSERT_TRUE(UseTestServer(settings));
    ui.SetEnabled("开服", true);
    // A started or stopped timer counts its period afresh, as a QTimer does.
    for (TickTimer* t : app->Timers().All()) {
      t->SetIntervalListener([this, t](int) { last_tick[t] = Clock::now(); });
    }
  }

  void TearDown() override {
    if (!app) return;
    if (auto child = app->Server().Process().Current(); child && child->IsRunning()) child->Terminate();
    app->Server().Control().JoinWorkers();
  }

  // One turn of the event loop: posted closures, then every timer that is due.
  void Pump() {
    figures.Peak(Measure());
    poster.Drain();
    const auto now = Clock::now();
    for (TickTimer* t : app->Timers().All()) {
      if (!t->Running()) continue;
      const auto period = std::chrono::milliseconds(std::min(t->Interval(), 100));
      auto [it, fresh] = last_tick.try_emplace(t, now);
      if (!fresh && now - it->second < period) continue;
      it->second = now;
      t->Tick();
      poster.Drain();
    }
  }

  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  // A cycle's figures once the threads that end by themselves (the last run's
  // workers, on a slow sanitized build) have had their time: a thread over the
  // first cycle's count is looked at again for up to 10 s. One that is leaked
  // stays, and the growth checks see it.
  Sample SettledSample() {
    Sample s = Measure();
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (figures.threads.first >= 0 && s.threads > figures.threads.first && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s = Measure();
    }
    return s;
  }

  bool Started() {
    return app->Server().Process().IsRunning() && ui.Text("状态") == kStatusRunning &&
           app->Server().Text().Snapshot().find("【已正常启动】") != std::string::npos;
  }
  bool Stopped() {
    return !app->Server().Process().IsRunning() && ui.Text("状态") == kStatusStopped && ui.IsEnabled("开服");
  }

  void ExpectNoGrowth(const Figures& f, const Sample& before, const Sample& after) {
    EXPECT_LE(f.descriptors.last, f.descriptors.first);
    EXPECT_LE(f.threads.last, f.threads.first);
    // Allocator caches settle over the first cycles; what a cycle leaks
    // below this shows under LeakSanitizer (scripts/sanitizers.sh).
    if (!kSanitized) {
      EXPECT_LE(f.rss_kb.last, f.rss_kb.first + 1024);
    }
    // With the server gone and its threads joined, nothing is left open but
    // the two pipe ends of the last server, which the console keeps until
    // the next start.
    EXPECT_LE(after.descriptors, before.descriptors + 2);
    EXPECT_LE(after.threads, before.threads + (kSanitized ? 1 : 0));
  }

  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  std::unique_ptr<Application> app;
  std::map<TickTimer*, Clock::time_point> last_tick;
  Figures figures;
};

TEST_F(LongRun, CrashedServerIsRelaunchedByTheWatchdogAgainAndAgain) {
  const int cycles = EnvCount("VESTRANT_CRASH_CYCLES", 200);
  const Sample before = Measure();
  app->GetSettings().Guard().crash_restart = true;
  // Without the crash-loop guard: this server is meant to crash all run long.
  ASSERT_TRUE(app->GetSettings().WriteSetting(cfg::kMain, cfg::kLaunchLimit, "0"));
  app->Server().Launch();
  ASSERT_TRUE(PumpUntil([&] { return Started(); })) << app->Server().Text().Snapshot();

  for (int i = 0; i < cycles; ++i) {
    const auto pid = app->Server().Process().GetProcessId();
    ASSERT_TRUE(SendConsoleCommand(app->Server().Process(), "test-crash 1"));
    ASSERT_TRUE(PumpUntil([&] { return app->Server().Process().GetProcessId() != pid && Started(); }))
        << "no relaunch after crash " << i << ":\n"
        << app->Server().Text().Snapshot();
    figures.Add(SettledSample());
  }

  app->Watchdog().Guard().OnCrashRestartToggled(false);
  app->Server().Control().Stop();
  ASSERT_TRUE(PumpUntil([&] { return Stopped(); }));
  app->Server().Control().JoinWorkers();
  const Sample after = Measure();
  figures.Print("crash and watchdog relaunch", cycles);
  ExpectNoGrowth(figures, before, after);
}

TEST_F(LongRun, LaunchAndStopAgainAndAgain) {
  const int cycles = EnvCount("VESTRANT_LAUNCH_CYCLES", 200);
  const Sample before = Measure();
  for (int i = 0; i < cycles; ++i) {
    app->Server().Launch();
    ASSERT_TRUE(PumpUntil([&] { return Started(); })) << "launch " << i << ":\n" << app->Server().Text().Snapshot();
    figures.Add(SettledSample());
    app->Server().Control().Stop();
    ASSERT_TRUE(PumpUntil([&] { return Stopped(); })) << "stop " << i;
  }
  app->Server().Control().JoinWorkers();
  const Sample after = Measure();
  figures.Print("launch and orderly stop", cycles);
  ExpectNoGrowth(figures, before, after);
}

}  // namespace
}  // namespace vestrant::reliability
