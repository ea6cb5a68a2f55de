/*
 * Checks how resource samples turn into chart series, captions and redraws. The first tests call
 * the scaling and series functions directly on hand-made samples. The later ones run the whole
 * path: sampler.SampleNow() takes one reading from the Sources lambdas, and timer.Tick() lets the
 * charts bring it to the fake window. The timer does not run before charts.Start(), and a tick
 * redraws only if a sample was taken since the last one.
 */
#include "tools/monitor_charts.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_ui.h"

namespace vestrant {
namespace {

TEST(MonitorChartsTest, NiceCeilingIsTheNextOneTwoOrFive) {
  // The top is the smallest 1, 2 or 5 times a power of ten that is not below the value, except
  // that the minimum itself serves for anything up to it. So with a minimum of 64, 64 stays 64 but
  // 65 goes to 100, 101 to 200 and 2001 to 5000.
  const struct {
    double value, minimum, top;
  } cases[] = {{0, 64, 64},      {10, 64, 64},   {64, 64, 64},    {65, 64, 100},    {100, 64, 100},
               {101, 64, 200},   {250, 64, 500}, {501, 64, 1000}, {1999, 64, 2000}, {2001, 64, 5000},
               {73000, 64, 1e5}, {0.5, 1, 1},    {1.5, 1, 2},     {99.9, 1, 100}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(monitor::NiceCeiling(c.value, c.minimum), c.top) << c.value;
}

TEST(MonitorChartsTest, SeriesKeepGapsAndScaleToTheirTops) {
  std::vector<ResourceSample> samples(3);
  // The fields are time in ms, free memory in MB, whether the server runs, its CPU percent and its
  // memory in MB. A figure of -1 means not known.
  samples[0] = {0, 4000, false, -1, -1};
  samples[1] = {2000, 3900, true, -1, 700};   // the server's first sample: no CPU share yet
  samples[2] = {4000, -1, true, 12.5, 1300};  // the system did not tell the free memory
  const ChartSeries free = monitor::FreeMemorySeries(samples, 8192);
  // An unknown figure stays in its place as -1, so the values keep lining up with their samples.
  EXPECT_EQ(free.values, (std::vector<double>{4000, 3900, -1}));
  EXPECT_EQ(free.capacity, sampler::kCapacity);
  // A known machine total is the top as it stands; it is not rounded up to 10000.
  EXPECT_DOUBLE_EQ(free.max, 8192);
  EXPECT_EQ(free.scale_text, "8192MB");
  EXPECT_EQ(free.zero_text, "0MB");
  // The time axis: the 10 minutes the samples span, every 2 minutes.
  EXPECT_EQ(free.time_marks, (std::vector<std::string>{"-10分", "-8分", "-6分", "-4分", "-2分", "现在"}));
  // Without the machine's total, a round figure above the highest value.
  EXPECT_DOUBLE_EQ(monitor::FreeMemorySeries(samples, -1).max, 5000);

  const ChartSeries cpu = monitor::ServerCpuSeries(samples);
  EXPECT_EQ(cpu.values, (std::vector<double>{-1, -1, 12.5}));
  // The CPU scale is fixed at 100 and does not shrink to the highest share, here 12.5.
  EXPECT_DOUBLE_EQ(cpu.max, 100);
  EXPECT_EQ(cpu.scale_text, "100%");
  EXPECT_EQ(cpu.zero_text, "0%");
  EXPECT_EQ(cpu.time_marks, free.time_marks);

  const ChartSeries server = monitor::ServerMemorySeries(samples);
  EXPECT_EQ(server.values, (std::vector<double>{-1, 700, 1300}));
  // The highest value, 1300, rounds up to 2000; the -1 has no say in the scale.
  EXPECT_DOUBLE_EQ(server.max, 2000);
  EXPECT_EQ(server.scale_text, "2000MB");
  // No server in the window: the smallest scale.
  EXPECT_DOUBLE_EQ(monitor::ServerMemorySeries({samples[0]}).max, monitor::kMinimumMemoryScaleMb);
}

TEST(MonitorChartsTest, ChartsAndTextsAreRedrawnOnlyWhenASampleCame) {
  testing::FakeUi ui;
  testing::FakeClock clock;
  long long free_mb = 3000;
  long long commit_mb = -1;
  // The lambdas capture by reference, so a changed free_mb shows up in the next sample. A pid of 0
  // means no server, which leaves free memory as the one known figure.
  ProcessSampler::Sources sources{.free_physical_mb = [&] { return free_mb; },
                                  .free_virtual_mb = [&] { return commit_mb; },
                                  .server_pid = [] { return std::int64_t{0}; },
                                  .process_stats = [](std::int64_t, platform::ProcessStats&) { return false; },
                                  .processors = 4,
                                  .total_physical_mb = 16384};
  // With an interval of 0 the test takes the samples itself through SampleNow().
  ProcessSampler sampler(sources, clock, 0);
  TickTimer timer("监控图表时钟", monitor::kChartTickMs);
  MonitorCharts charts(sampler, ui, timer);
  EXPECT_FALSE(timer.Running());
  charts.Start();
  EXPECT_EQ(timer.Interval(), monitor::kChartTickMs);

  timer.Tick();
  EXPECT_TRUE(ui.series_updates.empty()) << "nothing to draw before the first sample";

  sampler.SampleNow();
  timer.Tick();
  // One sample redraws the three charts in this order, the server's two included although they
  // have no figure yet.
  EXPECT_EQ(ui.series_updates, (std::vector<std::string>{"剩余内存图表", "服务器CPU图表", "服务器内存图表"}));
  EXPECT_EQ(ui.series["剩余内存图表"].values, std::vector<double>{3000});
  EXPECT_EQ(ui.Text("剩余内存数值"), "剩余内存：3000MB");
  EXPECT_EQ(ui.Text("服务器CPU数值"), "服务器CPU：--");
  EXPECT_EQ(ui.Text("服务器内存数值"), "服务器内存：--");

  timer.Tick();
  EXPECT_EQ(ui.series_updates.size(), 3u) << "no new sample, no redraw";

  free_mb = 2500;
  clock.Advance(2000);
  sampler.SampleNow();
  timer.Tick();
  EXPECT_EQ(ui.series_updates.size(), 6u);
  // The redraw hands over the whole series, not just the newest point.
  EXPECT_EQ(ui.series["剩余内存图表"].values, (std::vector<double>{3000, 2500}));
  EXPECT_EQ(ui.Text("剩余内存数值"), "剩余内存：2500MB");
}

// The figures on the left follow the charts' samples: one value, shown the
// same on both sides, with every new sample.
TEST(MonitorChartsTest, TheLeftFiguresAreTheChartsNewestSample) {
  // The left figure and the chart's caption are separate controls with the same wording, so both
  // are read after each tick.
  testing::FakeUi ui;
  testing::FakeClock clock;
  long long free_mb = 3000;
  long long commit_mb = -1;
  ProcessSampler::Sources sources{.free_physical_mb = [&] { return free_mb; },
                                  .free_virtual_mb = [&] { return commit_mb; },
                                  .server_pid = [] { return std::int64_t{0}; },
                                  .process_stats = [](std::int64_t, platform::ProcessStats&) { return false; }};
  ProcessSampler sampler(sources, clock, 0);
  TickTimer timer("监控图表时钟", monitor::kChartTickMs);
  MonitorCharts charts(sampler, ui, timer);
  charts.Start();
  sampler.SampleNow();
  timer.Tick();
  EXPECT_EQ(ui.Text("剩余内存"), "剩余内存：3000MB");
  EXPECT_EQ(ui.Text("剩余内存数值"), "剩余内存：3000MB");
  EXPECT_EQ(ui.Text("虚拟内存"), "剩余虚存：不适用");

  // A change of a single MB must already reach both sides.
  free_mb = 2999;
  commit_mb = 7000;
  clock.Advance(2000);
  sampler.SampleNow();
  timer.Tick();
  EXPECT_EQ(ui.Text("剩余内存"), "剩余内存：2999MB");
  EXPECT_EQ(ui.Text("剩余内存数值"), "剩余内存：2999MB");
  EXPECT_EQ(ui.Text("虚拟内存"), "剩余虚存：7000MB");
}

}  // namespace
}  // namespace vestrant
