/*
 * Samples free memory and one server process's CPU and memory use into a fixed-size ring, on its
 * own thread or by direct calls to SampleNow. CPU use is the difference between two readings of
 * the same process, so the previous reading is kept between samples. One mutex serialises
 * sampling, a second guards the ring and the count for readers on other threads, and a third
 * serves only to stop the thread.
 */
#include "tools/process_sampler.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/memory.h"

namespace vestrant {

namespace {
constexpr long long kBytesPerMb = 1048576;

// One decimal, without the locale's say (a GUI may have set a locale whose
// decimal mark is a comma).
std::string OneDecimal(double value) {
  // Rounds to tenths before splitting, so 99.97 becomes 1000 tenths and prints as "100.0". Meant
  // for values of 0 and above; ServerCpuText filters out the negative ones.
  const long long tenths = static_cast<long long>(value * 10 + 0.5);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
}  // namespace

ProcessSampler::Sources ProcessSampler::SystemSources(std::function<std::int64_t()> server_pid) {
  Sources s;
  s.free_physical_mb = [] { return platform::FreePhysicalMemoryMb(); };
  s.free_virtual_mb = [] { return platform::QueryMemoryMb(platform::MemoryKind::kAvailablePageFile); };
  s.server_pid = std::move(server_pid);
  s.process_stats = [](std::int64_t pid, platform::ProcessStats& out) { return platform::QueryProcessStats(pid, out); };
  // The processor count and the total memory are read once here, whereas the functions above are
  // called for each sample.
  s.processors = platform::ProcessorCount();
  s.total_physical_mb = platform::QueryMemoryMb(platform::MemoryKind::kTotalPhysical);
  return s;
}

ProcessSampler::ProcessSampler(Sources sources, Clock& clock, int interval_ms, std::size_t capacity)
    : sources_(std::move(sources)), clock_(clock), capacity_(std::max<std::size_t>(capacity, 1)) {
  // Both the processor count and the capacity are kept at 1 or more, because they are used as
  // divisors.
  if (sources_.processors < 1) sources_.processors = 1;
  ring_.reserve(capacity_);
  // Started last, when the ring and the corrected sources are ready for the thread to use.
  if (interval_ms > 0) thread_ = std::thread([this, interval_ms] { Run(interval_ms); });
}

ProcessSampler::~ProcessSampler() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the thread's check
    // of stop_ and its wait.
    std::lock_guard<std::mutex> lock(stop_mutex_);
    stop_ = true;
  }
  stop_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProcessSampler::Run(int interval_ms) {
  using Steady = std::chrono::steady_clock;
  const auto interval = std::chrono::milliseconds(interval_ms);
  auto next = Steady::now();
  std::unique_lock<std::mutex> lock(stop_mutex_);
  while (!stop_) {
    // Released while sampling, so the destructor can set stop_ without waiting for the system
    // queries.
    lock.unlock();
    SampleNow();
    lock.lock();
    // A fixed cadence; after a stall (a suspended machine) it starts afresh
    // rather than catching up with a burst.
    next += interval;
    if (next < Steady::now()) next = Steady::now() + interval;
    stop_cv_.wait_until(lock, next, [this] { return stop_; });
  }
}

void ProcessSampler::SampleNow() {
  // Held for the whole sample, as the previous reading is both used and replaced. The ring's mutex
  // is taken only at the end, so readers do not wait for the queries.
  std::lock_guard<std::mutex> sampling(sample_mutex_);
  ResourceSample s;
  s.time_ms = clock_.NowMs();
  s.free_physical_mb = sources_.free_physical_mb ? sources_.free_physical_mb() : -1;
  s.free_virtual_mb = sources_.free_virtual_mb ? sources_.free_virtual_mb() : -1;

  const std::int64_t pid = sources_.server_pid ? sources_.server_pid() : 0;
  platform::ProcessStats stats;
  if (pid > 0 && sources_.process_stats && sources_.process_stats(pid, stats)) {
    s.server_running = true;
    s.server_resident_mb = stats.resident_bytes / kBytesPerMb;
    // Only two readings of the same process are compared.
    const bool same = have_last_ && last_pid_ == pid && last_stats_.start_mark == stats.start_mark;
    const std::int64_t elapsed_ms = s.time_ms - last_time_ms_;
    if (same && elapsed_ms > 0) {
      const double used_us =
          static_cast<double>(std::max<std::int64_t>(stats.cpu_time_us - last_stats_.cpu_time_us, 0));
      // Elapsed time is turned into microseconds over all processors: 4,000,000 us used in 2000 ms
      // on 8 processors is 25 per cent.
      const double share = used_us / (static_cast<double>(elapsed_ms) * 1000.0 * sources_.processors) * 100.0;
      s.server_cpu_percent = std::min(share, 100.0);
    }
    have_last_ = true;
    last_pid_ = pid;
    last_stats_ = stats;
    last_time_ms_ = s.time_ms;
  } else {
    // A failed reading drops the baseline, so the next successful one reports its CPU use as
    // unknown.
    have_last_ = false;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  if (ring_.size() < capacity_) {
    ring_.push_back(s);
  } else {
    // With a capacity of 3, the fourth sample replaces slot 0 and next_ becomes 1, so Samples
    // reads slots 1, 2, 0. While the ring fills, next_ stays 0.
    ring_[next_] = s;
    next_ = (next_ + 1) % capacity_;
  }
  // Keeps growing after the ring is full, when its size no longer shows that a sample has arrived.
  ++count_;
}

std::vector<ResourceSample> ProcessSampler::Samples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ResourceSample> out;
  out.reserve(ring_.size());
  // Once full, the oldest sample is in the slot the next one overwrites.
  for (std::size_t i = 0; i < ring_.size(); ++i) out.push_back(ring_[(next_ + i) % ring_.size()]);
  return out;
}

bool ProcessSampler::Latest(ResourceSample& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ring_.empty()) return false;
  // The newest sample sits just before next_, wrapping around; adding the size first keeps the
  // unsigned subtraction from going below zero.
  out = ring_[(next_ + ring_.size() - 1) % ring_.size()];
  return true;
}

std::uint64_t ProcessSampler::SampleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

std::string FreeMemoryText(const ResourceSample& sample) {
  return "剩余内存：" +
         (sample.free_physical_mb < 0 ? std::string("--") : std::to_string(sample.free_physical_mb) + "MB");
}

// Only a negative share counts as unknown; an idle server shows "0.0%".
std::string ServerCpuText(const ResourceSample& sample) {
  return "服务器CPU：" +
         (sample.server_cpu_percent < 0 ? std::string("--") : OneDecimal(sample.server_cpu_percent) + "%");
}

std::string ServerMemoryText(const ResourceSample& sample) {
  return "服务器内存：" +
         (sample.server_resident_mb < 0 ? std::string("--") : std::to_string(sample.server_resident_mb) + "MB");
}

}  // namespace vestrant
