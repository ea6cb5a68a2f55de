#pragma once
// The monitor page's charts: the sampler's last 10 minutes drawn as three
// lines (free physical memory, the server's CPU use and its resident
// memory), with the newest values as texts beside them.
#include <cstdint>
#include <string>
#include <vector>

#include "base/tick_timer.h"
#include "base/ui.h"
#include "tools/process_sampler.h"

namespace vestrant {

namespace monitor {
inline constexpr ControlId kFreeMemoryChart{"剩余内存图表"};
inline constexpr ControlId kServerCpuChart{"服务器CPU图表"};
inline constexpr ControlId kServerMemoryChart{"服务器内存图表"};
inline constexpr ControlId kFreeMemoryValue{"剩余内存数值"};
inline constexpr ControlId kServerCpuValue{"服务器CPU数值"};
inline constexpr ControlId kServerMemoryValue{"服务器内存数值"};

// How often the page looks for a new sample: at most this late after the
// sampler's 2 s.
inline constexpr int kChartTickMs = 1000;
// The smallest top of a memory chart.
inline constexpr double kMinimumMemoryScaleMb = 64;

// The time axis of every chart: a mark every 2 minutes of the last 10.
std::vector<std::string> TimeMarks();

// The top of a chart for values up to `value`: the next of 1, 2, 5 × 10^n at
// or above it (at least `minimum`).
double NiceCeiling(double value, double minimum);

// The charts' lines from the samples, oldest first. Free memory is drawn
// against the machine's whole memory (when known), the server's CPU against
// 100 %, the server's memory against a round figure above its highest value
// in the window.
ChartSeries FreeMemorySeries(const std::vector<ResourceSample>& samples, long long total_physical_mb);
ChartSeries ServerCpuSeries(const std::vector<ResourceSample>& samples);
ChartSeries ServerMemorySeries(const std::vector<ResourceSample>& samples);
}  // namespace monitor

class MonitorCharts {
 public:
  // Takes over `timer`: it ticks every kChartTickMs once started.
  MonitorCharts(const ProcessSampler& sampler, Ui& ui, TickTimer& timer);
  // With the window: the charts follow the samples from now on.
  void Start() { timer_.Start(); }
  MonitorCharts(const MonitorCharts&) = delete;
  MonitorCharts& operator=(const MonitorCharts&) = delete;

  // GUI thread. Redraws the charts and their texts when the sampler has taken
  // a sample since the last redraw.
  void Update();

 private:
  const ProcessSampler& sampler_;
  Ui& ui_;
  TickTimer& timer_;
  std::uint64_t shown_count_ = 0;
};

}  // namespace vestrant
