/*
 * Builds the monitor figures and charts, the connection window and the log viewer, and describes
 * their controls. One ProcessSampler feeds both the charts and the two memory figures; the
 * connection window and the log window each sit on an object that supplies their data. The
 * constructor builds each of these objects before the one that takes a reference to it, and the
 * events bound in Describe follow the feature's pointers when they fire.
 */
#include "app/tools/tools_feature.h"

#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "server/console_encoding.h"
#include "server/console_output.h"

namespace vestrant {

ToolsFeature::ToolsFeature(AppServices& app)
    : chart_timer_(app.Timers(), "监控图表时钟", monitor::kChartTickMs),
      log_feed_timer_(app.Timers(), "日志显示时钟", logview::kFeedTickMs) {
  ConsoleProcess& console = app.Server().Process();
  // The process id is given as a function and not as a number, so that a later launch with another
  // id can be followed; it yields 0 while no server runs.
  sampler_ = std::make_unique<ProcessSampler>(ProcessSampler::SystemSources(
      [&console]() -> std::int64_t { return console.IsRunning() ? console.GetProcessId() : 0; }));
  // The figures on the left are the charts' newest sample, so the same value
  // reads the same on both sides; the system's own before the first sample.
  MonitorPanel::Sources sources = MonitorPanel::SystemSources();
  ProcessSampler& sampler = *sampler_;
  // The capture copies the system's own function before the assignment replaces it, so measure()
  // is the direct measurement and not this lambda calling itself.
  sources.free_physical_mb = [&sampler, measure = sources.free_physical_mb] {
    ResourceSample latest;
    return sampler.Latest(latest) ? latest.free_physical_mb : measure();
  };
  sources.free_virtual_mb = [&sampler, measure = sources.free_virtual_mb] {
    ResourceSample latest;
    return sampler.Latest(latest) ? latest.free_virtual_mb : measure();
  };
  // Sources are moved in after both memory functions are replaced; earlier, the panel would get
  // the system's own.
  monitor_ = std::make_unique<MonitorPanel>(app.GetSettings(), app.GetUi(), app.GetPoster(), std::move(sources));
  // Given as the "before" work, so the background refresh is started ahead of the recolouring and
  // the page switch in Shell::OnNavClick.
  app.GetShell().SetNavWork(
      kNavMonitor, [this] { monitor_->RefreshInBackground(); }, nullptr);
  charts_ = std::make_unique<MonitorCharts>(*sampler_, app.GetUi(), chart_timer_);
  connection_info_ = std::make_unique<ConnectionInfo>(app.Dir(), app.GetSettings(), app.GetPoster());
  connection_window_ = std::make_unique<ConnectionWindow>(*connection_info_, app.GetUi());
  log_viewer_ = std::make_unique<LogViewer>(app.Dir(), app.GetPoster(), [&console](std::string_view line) {
    // The console's rule and output setting, on an encoding of its own: a
    // UTF-8 log must not switch the commands to UTF-8. Runs on the read's thread.
    ConsoleEncoding encoding(console.Encoding().CodePage());
    encoding.SetModes(console.Encoding().OutputMode(), ConsoleEncodingMode::kAuto);
    // A new decoder for each line, so that no unfinished character carries over from one line to
    // the next.
    ConsoleDecoder decoder(encoding);
    // The line end is added for the decoder and taken off again: "abc" is fed as "abc\n" and
    // returned as "abc". pop_back relies on Feed giving that line end back as the last character.
    std::string text = decoder.Feed(std::string(line) + '\n');
    text.pop_back();
    return text;
  });
  log_window_ = std::make_unique<LogWindow>(*log_viewer_, app.GetUi(), log_feed_timer_);
}

void ToolsFeature::Describe(DescriptionBuilder& b, ToolsFeature* self) {
  using K = ControlKind;
  using R = StyleRole;

  // The log viewer's button, after the folder shortcuts.
  b.In(kResourcesPage);
  b.Add(K::kButton, logview::kOpenButton, kResourcesPage, {662, 388, 120, 34}, "服务器日志").on.click = [self] {
    self->log_window_->Open();
  };

  b.In(kMonitorPage);
  b.Heading(kMonitorPage, {16, 12, 340, 24}, "监控控制");
  struct Figure {
    ControlId id;
    std::string_view caption;
  };
  const Figure figures[] = {{monitor::kMemoryLabel, monitor::kMemoryInitial},
                            {monitor::kVirtualLabel, monitor::kVirtualInitial},
                            {monitor::kLatencyLabel, monitor::kLatencyInitial}};
  int top = 48;
  // The tops are 48, 100 and 152; the last figure ends at 188, clear of the button row at 212.
  for (const Figure& f : figures) {
    b.Add(K::kLabel, f.id, kMonitorPage, {24, top, 336, 36}, std::string(f.caption)).role = R::kFigure;
    top += 52;
  }
  b.Add(K::kButton, monitor::kRefreshButton, kMonitorPage, {24, 212, 104, 34}, "立刻刷新").on.click = [self] {
    self->monitor_->RefreshInBackground();
  };
  b.Add(K::kButton, connection::kOpenButton, kMonitorPage, {140, 212, 104, 34}, "连接信息").on.click = [self] {
    self->connection_window_->Open();
  };
  b.Add(K::kButton, connection::kPublicIpButton, kMonitorPage, {256, 212, 104, 34}, "公网IP").on.click = [self] {
    self->connection_window_->LookUpPublicAddress();
  };
  ControlSpec& public_ip = b.Add(K::kLabel, connection::kPublicIpLabel, kMonitorPage, {24, 256, 336, 44},
                                 std::string(connection::kPublicIpHint));
  public_ip.align = Align::kTopLeft;
  public_ip.word_wrap = true;

  // The last 10 minutes, each chart under its newest value.
  struct Chart {
    ControlId value, chart;
    std::string caption;
  };
  // A default sample, from which the text functions make the first captions without any
  // measurement.
  const ResourceSample none;
  const Chart charts[] = {{monitor::kFreeMemoryValue, monitor::kFreeMemoryChart, FreeMemoryText(none)},
                          {monitor::kServerCpuValue, monitor::kServerCpuChart, ServerCpuText(none)},
                          {monitor::kServerMemoryValue, monitor::kServerMemoryChart, ServerMemoryText(none)}};
  int chart_top = 12;
  // Each pair takes 146: the values lie at 12, 158 and 304, each chart 22 below its value. The
  // last chart runs from 326 to 440, level with the end of the hint on the left (420 + 20).
  for (const Chart& c : charts) {
    b.Add(K::kLabel, c.value, kMonitorPage, {372, chart_top, 410, 20}, c.caption);
    b.Add(K::kChart, c.chart, kMonitorPage, {372, chart_top + 22, 410, 114});
    chart_top += 146;
  }
  // Ten minutes at one sample every 2 seconds make 300 samples a chart. The text is fixed, so it
  // must be kept in step with the sampler's period.
  b.Caption(kMonitorPage, {24, 420, 336, 20}, "右侧图表：最近 10 分钟，每 2 秒一次。").role = R::kHint;

  namespace c = connection;
  // Called inside the events, so the window's pointer is read when one fires and not while
  // describing, when self may be null.
  auto connection = [self] { return self->connection_window_.get(); };
  b.In(c::kWindow);
  b.Add(K::kWindow, c::kWindow, kMainWindow, {0, 0, 460, 320}, "连接信息").on.shown = [connection] {
    connection()->OnShown();
  };
  // The first button is the one Enter presses.
  b.Add(K::kButton, c::kCloseButton, c::kWindow, {344, 272, 100, 32}, "关闭").on.click = [connection] {
    connection()->Close();
  };
  b.Caption(c::kWindow, {16, 12, 428, 20}, "局域网地址（与本机在同一网络的玩家使用）：");
  b.Add(K::kListBox, c::kLanList, c::kWindow, {16, 36, 320, 120});
  ControlSpec& copy_lan = b.Add(K::kButton, c::kCopyLan, c::kWindow, {348, 36, 96, 30}, "复制");
  // Starts disabled, as the address list starts without rows.
  copy_lan.enabled = false;
  copy_lan.on.click = [connection] { connection()->CopyLan(); };
  b.Caption(c::kWindow, {16, 170, 428, 20}, "公网地址（其他网络的玩家使用，路由器需转发此端口）：");
  // Read-only rather than disabled, so the address can still be selected by hand.
  ControlSpec& public_box = b.Add(K::kEdit, c::kPublicBox, c::kWindow, {16, 194, 320, 28});
  public_box.read_only = true;
  ControlSpec& copy_public = b.Add(K::kButton, c::kCopyPublic, c::kWindow, {348, 193, 96, 30}, "复制");
  copy_public.enabled = false;
  copy_public.on.click = [connection] { connection()->CopyPublic(); };
  b.Add(K::kButton, c::kRefreshButton, c::kWindow, {16, 272, 100, 32}, "刷新").on.click = [connection] {
    connection()->Refresh();
  };

  namespace l = logview;
  auto logs = [self] { return self->log_window_.get(); };
  b.In(l::kWindow);
  b.Add(K::kWindow, l::kWindow, kMainWindow, {0, 0, 860, 520}, "服务器日志").on.shown = [logs] { logs()->OnShown(); };
  // The first button is the one Enter presses: in the search box it finds the next match.
  b.Add(K::kButton, l::kFindNextButton, l::kWindow, {658, 440, 90, 30}, "下一个").on.click = [logs] {
    logs()->FindNext();
  };
  b.Caption(l::kWindow, {12, 10, 280, 20}, "日志文件（新的在前）：");
  b.Add(K::kListBox, l::kFileList, l::kWindow, {12, 32, 280, 440}).on.select = [logs](int row) {
    logs()->OnFileChosen(row);
  };
  ControlSpec& content = b.Add(K::kTextBox, l::kContent, l::kWindow, {304, 32, 544, 400});
  content.read_only = true;
  content.unwrapped = true;
  content.role = R::kConsole;
  b.Caption(l::kWindow, {304, 442, 44, 26}, "查找：");
  // Enter in this box is also bound directly to FindNext, the same action as the window's first
  // button.
  b.Add(K::kEdit, l::kSearchBox, l::kWindow, {350, 442, 300, 26}).on.enter = [logs] { logs()->FindNext(); };
  b.Add(K::kLabel, l::kStatus, l::kWindow, {12, 482, 620, 26});
  b.Add(K::kButton, l::kCloseButton, l::kWindow, {748, 478, 100, 32}, "关闭").on.click = [logs] { logs()->Close(); };
}

}  // namespace vestrant
