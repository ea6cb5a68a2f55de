#pragma once
// Monitor and tools: the monitor page's figures and charts, the connection
// window, and the log viewer (opened from the resources page).
#include <memory>

#include "app/app_services.h"
#include "app/description_builder.h"
#include "tools/connection_info.h"
#include "tools/connection_window.h"
#include "tools/log_files.h"
#include "tools/log_window.h"
#include "tools/monitor_charts.h"
#include "tools/monitor_panel.h"
#include "tools/process_sampler.h"

namespace vestrant {

class ToolsFeature {
 public:
  explicit ToolsFeature(AppServices& app);
  ToolsFeature(const ToolsFeature&) = delete;
  ToolsFeature& operator=(const ToolsFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, ToolsFeature* self);

  void OnCreated() { charts_->Start(); }

  MonitorPanel& Monitor() { return *monitor_; }
  ProcessSampler& Sampler() { return *sampler_; }
  ConnectionWindow& ConnectionDialog() { return *connection_window_; }
  LogViewer& Logs() { return *log_viewer_; }
  LogWindow& LogDialog() { return *log_window_; }
  // Ticks while the window runs: the monitor charts look for new samples.
  TickTimer& ChartTimer() { return chart_timer_; }
  // Runs while log text waits to be shown in the log viewer.
  TickTimer& LogFeedTimer() { return log_feed_timer_; }

 private:
  TickTimer chart_timer_;
  TickTimer log_feed_timer_;
  // Samples from its own thread, every 2 s from the start; the monitor
  // panel's refreshes read it, so it goes after them.
  std::unique_ptr<ProcessSampler> sampler_;
  // Its destructor waits for refreshes still running.
  std::unique_ptr<MonitorPanel> monitor_;
  std::unique_ptr<MonitorCharts> charts_;
  std::unique_ptr<ConnectionInfo> connection_info_;
  std::unique_ptr<ConnectionWindow> connection_window_;
  std::unique_ptr<LogViewer> log_viewer_;
  std::unique_ptr<LogWindow> log_window_;
};

}  // namespace vestrant
