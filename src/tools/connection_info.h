#pragma once
// The connection window: what the user gives friends to join the server —
// this computer's LAN addresses and its public address, each with the
// server's port.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/poster.h"
#include "platform/run_dir.h"
#include "base/worker_set.h"
#include "config/settings.h"
#include "extras/public_ip.h"
#include "platform/net_interfaces.h"

namespace vestrant {

namespace connection {
inline constexpr std::string_view kDefaultPort = "25565";
inline constexpr std::string_view kPortKey = "server-port";

inline constexpr std::string_view kNoIpPage = "未设置公网IP查询页";
inline constexpr std::string_view kLookingUp = "正在查询公网IP...";
inline constexpr std::string_view kFetchFailed = "公网IP查询失败";
inline constexpr std::string_view kNoAddress = "查询页中没有IP地址";
inline constexpr std::string_view kNoLanAddress = "没有已连接的网络";

// The server's port: `server-port` of server.properties when it is a port
// number (1..65535), else 25565.
std::string ServerPort(const RunDir& run_dir);
// "地址:端口".
std::string Endpoint(std::string_view address, std::string_view port);
// The public address with the port, or why there is none.
std::string PublicText(const PublicIpResult& result, std::string_view port);
// The address alone, or why there is none (the monitor page's own button).
std::string PublicAddressText(const PublicIpResult& result);
}  // namespace connection

// What the connection window shows.
struct ConnectionTexts {
  std::string port;
  // "地址:端口" for every LAN address; empty when there is none (show
  // connection::kNoLanAddress then).
  std::vector<std::string> lan;
  // "地址:端口", or why there is no public address, or kLookingUp while the
  // lookup runs.
  std::string public_text;
  // Whether public_text is an address worth copying.
  bool public_found = false;
  // Whether the public lookup is still to come.
  bool public_pending = false;
};

class ConnectionInfo {
 public:
  struct Sources {
    std::function<std::vector<platform::NetInterface>()> interfaces;
    // Empty: the real HTTP GET.
    HttpGetFunction http_get;
  };
  static Sources SystemSources();

  ConnectionInfo(const RunDir& run_dir, const Settings& settings, Poster& poster, Sources sources = SystemSources());
  // Waits for lookups still running; their results are dropped.
  ~ConnectionInfo();
  ConnectionInfo(const ConnectionInfo&) = delete;
  ConnectionInfo& operator=(const ConnectionInfo&) = delete;

  // GUI thread. Gathers the texts on a worker thread; `show` runs on the GUI
  // thread with the LAN part first (public_pending while the public page is
  // asked) and again once the public lookup is done. A refresh replaces an
  // earlier one still running: only the newest one's texts are shown.
  void Refresh(std::function<void(const ConnectionTexts&)> show);

  // GUI thread. The public lookup alone, on a worker thread; `show` gets
  // connection::PublicAddressText's text on the GUI thread.
  void LookUpPublicAddress(std::function<void(const std::string&)> show);

 private:
  const RunDir& run_dir_;
  const Settings& settings_;
  Poster& poster_;
  Sources sources_;
  std::uint64_t next_seq_ = 1;                  // GUI thread
  std::shared_ptr<std::uint64_t> current_seq_;  // GUI thread; also the liveness of posted closures
  WorkerSet workers_;
};

}  // namespace vestrant
