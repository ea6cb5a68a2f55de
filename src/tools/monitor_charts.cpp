/*
 * Turns the sampler's kept samples into three chart series and the texts beside them. On a timer
 * tick, Update compares the sample count with the one last drawn and, when it differs, rebuilds
 * all series from one copy of the samples, so charts and texts agree. The series functions share
 * Line for the values and time axis and differ in how they choose the top of the scale.
 */
#include "tools/monitor_charts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/monitor_panel.h"

namespace vestrant {

namespace monitor {

// Tries 1, 2 and 5 times the value's power of ten, then the next power. 300 gives 500; 700 passes
// 500 and gives 1000. A value not above the minimum returns the minimum itself, unrounded, so 50
// with a minimum of 64 gives 64; a NaN ends there too.
double NiceCeiling(double value, double minimum) {
  double top = std::max(minimum, 1.0);
  if (!(value > top)) return top;
  double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (;;) {
    for (double step : {1.0, 2.0, 5.0}) {
      if (step * decade >= value) return step * decade;
    }
    decade *= 10;
  }
}

std::vector<std::string> TimeMarks() {
  // The charts span capacity × interval: 10 minutes.
  constexpr int kMinutes = static_cast<int>(sampler::kCapacity * sampler::kIntervalMs / 60000);
  // With 300 samples 2000 ms apart this gives -10, -8, -6, -4, -2 and the mark for now.
  std::vector<std::string> marks;
  for (int m = kMinutes; m > 0; m -= 2) marks.push_back("-" + std::to_string(m) + "分");
  marks.push_back("现在");
  return marks;
}

namespace {

std::string Megabytes(double mb) { return std::to_string(static_cast<long long>(std::llround(mb))) + "MB"; }

template <typename Value>
ChartSeries Line(const std::vector<ResourceSample>& samples, Value value) {
  ChartSeries s;
  s.capacity = sampler::kCapacity;
  s.time_marks = TimeMarks();
  // Keeps the newest samples: 320 of them with a capacity of 300 start at index 20. Comparing
  // first keeps the unsigned subtraction from wrapping around.
  const std::size_t first = samples.size() > s.capacity ? samples.size() - s.capacity : 0;
  for (std::size_t i = first; i < samples.size(); ++i) s.values.push_back(value(samples[i]));
  return s;
}

// Starts from 0, so unknown figures, stored as -1, do not count, and an empty series gives 0.
double Highest(const ChartSeries& s) {
  double top = 0;
  for (double v : s.values) top = std::max(top, v);
  return top;
}

}  // namespace

ChartSeries FreeMemorySeries(const std::vector<ResourceSample>& samples, long long total_physical_mb) {
  ChartSeries s = Line(samples, [](const ResourceSample& r) { return static_cast<double>(r.free_physical_mb); });
  s.max =
      total_physical_mb > 0 ? static_cast<double>(total_physical_mb) : NiceCeiling(Highest(s), kMinimumMemoryScaleMb);
  s.scale_text = Megabytes(s.max);
  s.zero_text = "0MB";
  return s;
}

// The sampler caps the share at 100, so the fixed scale holds every value.
ChartSeries ServerCpuSeries(const std::vector<ResourceSample>& samples) {
  ChartSeries s = Line(samples, [](const ResourceSample& r) { return r.server_cpu_percent; });
  s.max = 100;
  s.scale_text = "100%";
  s.zero_text = "0%";
  return s;
}

ChartSeries ServerMemorySeries(const std::vector<ResourceSample>& samples) {
  ChartSeries s = Line(samples, [](const ResourceSample& r) { return static_cast<double>(r.server_resident_mb); });
  // Only samples in the window count, so the scale drops again once a peak has moved out of it.
  s.max = NiceCeiling(Highest(s), kMinimumMemoryScaleMb);
  s.scale_text = Megabytes(s.max);
  s.zero_text = "0MB";
  return s;
}

}  // namespace monitor

MonitorCharts::MonitorCharts(const ProcessSampler& sampler, Ui& ui, TickTimer& timer)
    : sampler_(sampler), ui_(ui), timer_(timer) {
  timer_.SetHandler([this] { Update(); });
}

void MonitorCharts::Update() {
  // The count is read before the samples. A sample taken between the two calls is drawn now and
  // merely causes one more redraw; in the reverse order it could be marked as shown without being
  // drawn.
  const std::uint64_t count = sampler_.SampleCount();
  if (count == shown_count_) return;
  shown_count_ = count;
  const std::vector<ResourceSample> samples = sampler_.Samples();
  if (samples.empty()) return;
  const ResourceSample& latest = samples.back();
  ui_.SetSeries(monitor::kFreeMemoryChart, monitor::FreeMemorySeries(samples, sampler_.TotalPhysicalMb()));
  ui_.SetSeries(monitor::kServerCpuChart, monitor::ServerCpuSeries(samples));
  ui_.SetSeries(monitor::kServerMemoryChart, monitor::ServerMemorySeries(samples));
  ui_.SetText(monitor::kFreeMemoryValue, FreeMemoryText(latest));
  ui_.SetText(monitor::kServerCpuValue, ServerCpuText(latest));
  ui_.SetText(monitor::kServerMemoryValue, ServerMemoryText(latest));
  // The figures on the left are this sample's too.
  ui_.SetText(monitor::kMemoryLabel, monitor::MemoryCaption(latest.free_physical_mb));
  ui_.SetText(monitor::kVirtualLabel, monitor::VirtualCaption(latest.free_virtual_mb));
}

}  // namespace vestrant
