/*
 * Measures free memory and the latency to a configured host and writes them into three captions,
 * either directly on the GUI thread or through a worker that posts its results back. Each refresh
 * draws a sequence number at its start, and Claim uses it to drop captions from a refresh that a
 * newer one has overtaken. The memory figures appear first, with a placeholder for the latency,
 * because the lookup and the ping can take seconds.
 */
#include "tools/monitor_panel.h"

#include <chrono>
#include <utility>

#include "base/bytes.h"
#include "platform/memory.h"
#include "platform/ping.h"

namespace vestrant {

namespace monitor {
namespace {
std::string Megabytes(long long mb) { return mb < 0 ? std::string(kUnknown) : std::to_string(mb) + "MB"; }
}  // namespace
std::string MemoryCaption(long long mb) { return "剩余内存：" + Megabytes(mb); }
std::string VirtualCaption(long long mb) {
  return "剩余虚存：" + (mb < 0 ? std::string(kNotApplicable) : Megabytes(mb));
}
std::string LatencyCaption(int round_trip_ms) {
  return "网络延时：" + (round_trip_ms < 0 ? std::string(kTimedOut) : std::to_string(round_trip_ms) + " ms");
}
}  // namespace monitor

MonitorPanel::Sources MonitorPanel::SystemSources() {
  return Sources{
      [] { return platform::FreePhysicalMemoryMb(); },
      [] { return platform::QueryMemoryMb(platform::MemoryKind::kAvailablePageFile); },
      [](const std::string& host) { return platform::ResolveToDottedAddress(host, monitor::kPingTimeoutMs); },
      [](const std::string& address, int timeout_ms) { return platform::PingOnce(address, timeout_ms); },
  };
}

MonitorPanel::MonitorPanel(Settings& settings, Ui& ui, Poster& poster, Sources sources)
    : settings_(settings),
      ui_(ui),
      poster_(poster),
      sources_(std::move(sources)),
      alive_(std::make_shared<MonitorPanel*>(this)) {}

MonitorPanel::~MonitorPanel() {
  // The token goes first, so closures still queued find it expired and do nothing. The workers use
  // the panel's sources and poster directly, so they must be joined before the members are
  // destroyed.
  alive_.reset();
  workers_.JoinAll();
}

std::string MonitorPanel::PingHost() const { return std::string(TrimBlanks(settings_.Read(setting::kPingHost))); }

MonitorPanel::Figures MonitorPanel::MeasureMemory() const {
  return Figures{sources_.free_physical_mb(), sources_.free_virtual_mb()};
}

// A lookup that takes 1200 ms leaves 3800 ms for the ping. A host that does not resolve also gives
// -1, so its caption reads as a time-out.
int MonitorPanel::MeasureLatency(const std::string& host) const {
  // The lookup and the echo share the one time limit.
  const auto start = std::chrono::steady_clock::now();
  const std::string address = sources_.resolve(host);
  if (address.empty()) return -1;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const long long left = monitor::kPingTimeoutMs - spent.count();
  if (left <= 0) return -1;
  return sources_.ping(address, static_cast<int>(left));
}

bool MonitorPanel::Claim(std::uint64_t seq) {
  // An equal number passes, because one refresh writes its captions in several steps. Once refresh
  // 5 has shown something, a late latency from refresh 4 is refused.
  if (seq < shown_seq_) return false;
  shown_seq_ = seq;
  return true;
}

void MonitorPanel::Refresh() {
  const std::uint64_t seq = next_seq_++;
  const std::string host = PingHost();
  const Figures figures = MeasureMemory();
  if (Claim(seq)) {
    ui_.SetText(monitor::kMemoryLabel, monitor::MemoryCaption(figures.physical_mb));
    ui_.SetText(monitor::kVirtualLabel, monitor::VirtualCaption(figures.virtual_mb));
    ui_.SetText(monitor::kLatencyLabel, std::string(monitor::kTesting));
  }
  if (host.empty()) {
    if (Claim(seq)) ui_.SetText(monitor::kLatencyLabel, std::string(monitor::kNoPingHost));
    return;
  }
  const int latency = MeasureLatency(host);
  // Claimed again, since the number may have been overtaken during the measurement.
  if (Claim(seq)) ui_.SetText(monitor::kLatencyLabel, monitor::LatencyCaption(latency));
}

void MonitorPanel::RefreshInBackground() {
  const std::uint64_t seq = next_seq_++;
  // The setting is read on the calling thread and copied into the worker, which therefore does not
  // touch settings_.
  const std::string host = PingHost();
  std::weak_ptr<MonitorPanel*> alive = alive_;
  workers_.Spawn([this, seq, host, alive] {
    const Figures figures = MeasureMemory();
    const bool ping = !host.empty();
    // This closure captures no panel pointer, only the weak token and copied figures, as it may
    // run after the panel is gone. The panel is reached only after lock succeeds.
    poster_.Post([alive, seq, figures, ping] {
      auto self = alive.lock();
      if (!self || !(*self)->Claim(seq)) return;
      Ui& ui = (*self)->ui_;
      ui.SetText(monitor::kMemoryLabel, monitor::MemoryCaption(figures.physical_mb));
      ui.SetText(monitor::kVirtualLabel, monitor::VirtualCaption(figures.virtual_mb));
      ui.SetText(monitor::kLatencyLabel, std::string(ping ? monitor::kTesting : monitor::kNoPingHost));
    });
    // With no host set, the first post has already written the final latency caption.
    if (!ping) return;
    const int latency = MeasureLatency(host);
    poster_.Post([alive, seq, latency] {
      auto self = alive.lock();
      if (!self || !(*self)->Claim(seq)) return;
      (*self)->ui_.SetText(monitor::kLatencyLabel, monitor::LatencyCaption(latency));
    });
  });
}

}  // namespace vestrant
