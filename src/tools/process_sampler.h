#pragma once
// The figures behind the monitor page's charts: free physical memory and the
// server process's CPU use and resident memory, sampled on one thread every
// 2 s whether or not the page shows, the last 10 minutes kept.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "platform/process_stats.h"

namespace vestrant {

namespace sampler {
inline constexpr int kIntervalMs = 2000;
// 10 minutes of samples.
inline constexpr std::size_t kCapacity = 300;
}  // namespace sampler

struct ResourceSample {
  // The sampler clock's time of the sample.
  std::int64_t time_ms = 0;
  // -1 when the system does not tell.
  long long free_physical_mb = -1;
  bool server_running = false;
  // The server's CPU use since the sample before, in per cent of the whole
  // machine (all logical processors together), 0..100 — as the Windows task
  // manager shows it. -1 when not known: no server, or its first sample.
  double server_cpu_percent = -1;
  // The server's resident memory; -1 when no server runs.
  long long server_resident_mb = -1;
  // What is left of the system's commit limit; -1 where it has none.
  long long free_virtual_mb = -1;
};

class ProcessSampler {
 public:
  struct Sources {
    std::function<long long()> free_physical_mb;
    std::function<long long()> free_virtual_mb;  // optional
    // The id of the running server process; 0 when none runs. Called on the
    // sampler thread.
    std::function<std::int64_t()> server_pid;
    std::function<bool(std::int64_t pid, platform::ProcessStats& out)> process_stats;
    // Logical processors of the machine.
    int processors = 1;
    // For the scale of the memory charts.
    long long total_physical_mb = -1;
  };
  // The system's figures, for the server whose id `server_pid` gives.
  static Sources SystemSources(std::function<std::int64_t()> server_pid);

  // With `interval_ms` > 0 a thread takes a sample at once and then one every
  // interval; with 0 there is no thread and samples are taken by SampleNow.
  explicit ProcessSampler(Sources sources, Clock& clock = SystemClock(), int interval_ms = sampler::kIntervalMs,
                          std::size_t capacity = sampler::kCapacity);
  // Stops the thread at once (it is not waited for until its next tick).
  ~ProcessSampler();
  ProcessSampler(const ProcessSampler&) = delete;
  ProcessSampler& operator=(const ProcessSampler&) = delete;

  // Takes one sample now, on the calling thread.
  void SampleNow();

  // Any thread. The kept samples, oldest first (at most the capacity).
  std::vector<ResourceSample> Samples() const;
  // The newest sample; false before the first.
  bool Latest(ResourceSample& out) const;
  // Samples taken so far; a front end repaints when it has grown.
  std::uint64_t SampleCount() const;
  long long TotalPhysicalMb() const { return sources_.total_physical_mb; }

 private:
  void Run(int interval_ms);

  Sources sources_;
  Clock& clock_;
  const std::size_t capacity_;

  // The sampler thread's own state: the reading before, for the CPU share.
  std::mutex sample_mutex_;
  std::int64_t last_pid_ = 0;
  platform::ProcessStats last_stats_;
  std::int64_t last_time_ms_ = 0;
  bool have_last_ = false;

  mutable std::mutex mutex_;
  std::vector<ResourceSample> ring_;  // capacity_ slots once full
  std::size_t next_ = 0;              // slot of the next sample once full
  std::uint64_t count_ = 0;

  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
  std::thread thread_;
};

// The current values as the page shows them beside the charts.
std::string FreeMemoryText(const ResourceSample& sample);
// "服务器CPU：12.5%"; "服务器CPU：--" while unknown.
std::string ServerCpuText(const ResourceSample& sample);
// "服务器内存：512MB"; "服务器内存：--" when no server runs.
std::string ServerMemoryText(const ResourceSample& sample);

}  // namespace vestrant
