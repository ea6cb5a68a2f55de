// What the monitor's sampler costs: the CPU time of this whole process while
// only the sampler works (the main thread sleeps), as a share of one core.
//   sampler_cost [CHILD [SECONDS]]
// CHILD (the test child) is started as the "server" the sampler measures;
// without it the sampler measures this process. SECONDS (default 60) is how
// long the real 2 s period runs. A second run at a 10 ms period gives the
// cost of one sample, scaled to the 2 s period.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/process_stats.h"
#include "tools/process_sampler.h"

namespace {

struct Run {
  double wall_s = 0;
  double cpu_ms = 0;
  unsigned long long samples = 0;
};

// std::clock: CPU time of all the process's threads, at nanosecond resolution here.
Run Measure(std::int64_t pid, int interval_ms, int seconds) {
  const std::clock_t cpu0 = std::clock();
  const auto wall0 = std::chrono::steady_clock::now();
  Run r;
  {
    vestrant::ProcessSampler sampler(vestrant::ProcessSampler::SystemSources([pid] { return pid; }),
                                     vestrant::SystemClock(), interval_ms);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    r.samples = sampler.SampleCount();
    vestrant::ResourceSample last;
    if (sampler.Latest(last) && !last.server_running) std::fprintf(stderr, "warning: the server was not readable\n");
  }
  r.cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<vestrant::platform::ChildProcess> child;
  std::int64_t pid = vestrant::platform::CurrentProcessId();
  if (argc > 1) {
    child = vestrant::platform::ChildProcess::Start("\"" + std::string(argv[1]) + "\" sleep 600000", ".", 0);
    if (!child) {
      std::fprintf(stderr, "cannot start %s\n", argv[1]);
      return 1;
    }
    pid = child->Pid();
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;

  const Run real = Measure(pid, vestrant::sampler::kIntervalMs, seconds);
  std::printf("sampler at 2000 ms for %.1f s: %llu samples, %.3f ms CPU, %.4f %% of one core\n", real.wall_s,
              real.samples, real.cpu_ms, real.cpu_ms / (real.wall_s * 1000.0) * 100.0);

  const Run fast = Measure(pid, 10, 10);
  const double per_sample_ms = fast.cpu_ms / static_cast<double>(fast.samples);
  std::printf("sampler at 10 ms for %.1f s: %llu samples, %.1f ms CPU, %.1f us per sample\n", fast.wall_s, fast.samples,
              fast.cpu_ms, per_sample_ms * 1000.0);
  std::printf("scaled to one sample per 2000 ms: %.4f %% of one core (limit 1 %%)\n",
              per_sample_ms / vestrant::sampler::kIntervalMs * 100.0);
  if (child) child->Terminate();
  return 0;
}
