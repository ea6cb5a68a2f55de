#pragma once
// The monitor page: free physical memory, what is left of the system's
// commit limit (memory plus paging space) and the latency to the ping host,
// written into three captions.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/poster.h"
#include "base/ui.h"
#include "base/worker_set.h"
#include "config/settings.h"

namespace vestrant {

namespace monitor {
inline constexpr ControlId kLatencyLabel{"网络延迟"};
inline constexpr ControlId kMemoryLabel{"剩余内存"};
inline constexpr ControlId kVirtualLabel{"虚拟内存"};
inline constexpr ControlId kRefreshButton{"按钮1"};

inline constexpr std::string_view kLatencyInitial = "正在读取中....";
inline constexpr std::string_view kMemoryInitial = "正在计算中....";
inline constexpr std::string_view kVirtualInitial = "正在计算中....";
inline constexpr std::string_view kTesting = "正在测试...";
inline constexpr std::string_view kTimedOut = "超时.";
// A memory figure the system did not give.
inline constexpr std::string_view kUnknown = "未知";
// No commit limit on this system.
inline constexpr std::string_view kNotApplicable = "不适用";
// The ping host is set empty: no ping.
inline constexpr std::string_view kNoPingHost = "网络延时：未设置Ping主机";

// Where the latency host is kept in vestrant.cfg.
inline constexpr std::string_view kSection = setting::kPingHost.section;
inline constexpr std::string_view kPingHostKey = setting::kPingHost.key;
inline constexpr std::string_view kDefaultPingHost = setting::kPingHost.fallback;

inline constexpr int kPingTimeoutMs = 5000;

// "剩余内存：...MB", or "未知" for a figure below 0 (unknown).
std::string MemoryCaption(long long mb);
// "剩余虚存：...MB": what is left of the commit limit; "不适用" below 0.
std::string VirtualCaption(long long mb);
// "网络延时：" with the round trip ("12 ms"), or the time-out text for -1.
std::string LatencyCaption(int round_trip_ms);
}  // namespace monitor

class MonitorPanel {
 public:
  // Where the figures come from; the system's by default.
  struct Sources {
    // The figures the charts show too (their sampler's newest sample).
    std::function<long long()> free_physical_mb;
    std::function<long long()> free_virtual_mb;
    // Host name to dotted address; empty when it does not resolve. Its time
    // counts against the ping's 5 s.
    std::function<std::string(const std::string&)> resolve;
    // Round trip in ms, or -1.
    std::function<int(const std::string& address, int timeout_ms)> ping;
  };
  static Sources SystemSources();

  MonitorPanel(Settings& settings, Ui& ui, Poster& poster, Sources sources = SystemSources());
  // Waits for refreshes still running.
  ~MonitorPanel();
  MonitorPanel(const MonitorPanel&) = delete;
  MonitorPanel& operator=(const MonitorPanel&) = delete;

  // One refresh on the calling thread, which must be the GUI thread; it
  // waits for the name lookup and the ping (together up to 5 s).
  void Refresh();
  // One refresh on a new worker thread; its captions reach the window
  // through the poster. "按钮1" and the page's label start it.
  void RefreshInBackground();

  // The latency host from the settings.
  std::string PingHost() const;

 private:
  struct Figures {
    long long physical_mb = 0;
    long long virtual_mb = 0;
  };
  Figures MeasureMemory() const;
  int MeasureLatency(const std::string& host) const;
  // GUI thread: captions of refresh `seq`, unless a newer refresh has
  // already shown its own.
  bool Claim(std::uint64_t seq);

  Settings& settings_;
  Ui& ui_;
  Poster& poster_;
  Sources sources_;
  std::atomic<std::uint64_t> next_seq_{1};
  std::uint64_t shown_seq_ = 0;  // GUI thread only
  // Posted closures check it: none runs once the panel is gone.
  std::shared_ptr<MonitorPanel*> alive_;

  WorkerSet workers_;
};

}  // namespace vestrant
