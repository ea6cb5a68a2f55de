/*
 * Works out the addresses under which friends reach the server: the port from server.properties
 * joined to each LAN address and to the public one. Refresh reads port and page setting on the
 * calling thread; a worker then posts the texts with the LAN part and, if a lookup page is set,
 * posts them again with the lookup's answer. The shared counter current_seq_ ties this together: a
 * posted closure compares its own number with it and shows nothing when a newer refresh has
 * started or the object is gone.
 */
#include "tools/connection_info.h"

#include <utility>

#include "base/bytes.h"
#include "properties/properties_file.h"

namespace vestrant {

namespace connection {

std::string ServerPort(const RunDir& run_dir) {
  const std::string raw = ReadPropertyValue(run_dir, kPortKey);
  const std::string_view value = TrimBlanks(raw);
  // A value the server itself would refuse (text, 0, 70000) is not shown as a port.
  if (value.empty() || value.size() > 5) return std::string(kDefaultPort);
  // At most five digits get here, so the sum stays at or below 99999 and cannot overflow. 70000 is
  // then turned down by the range check, while 00080 passes and comes back as 80.
  long port = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::string(kDefaultPort);
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::string(kDefaultPort);
  return std::to_string(port);
}

std::string Endpoint(std::string_view address, std::string_view port) {
  std::string out(address);
  out += ':';
  out += port;
  return out;
}

std::string PublicText(const PublicIpResult& result, std::string_view port) {
  if (result.status == PublicIpStatus::kFound) return Endpoint(result.address, port);
  return PublicAddressText(result);
}

std::string PublicAddressText(const PublicIpResult& result) {
  switch (result.status) {
    case PublicIpStatus::kFound:
      return result.address;
    case PublicIpStatus::kNoPage:
      return std::string(kNoIpPage);
    case PublicIpStatus::kFetchFailed:
      return std::string(kFetchFailed);
    case PublicIpStatus::kNoAddress:
      return std::string(kNoAddress);
  }
  return std::string(kFetchFailed);
}

}  // namespace connection

ConnectionInfo::Sources ConnectionInfo::SystemSources() {
  return Sources{[] { return platform::ListNetInterfaces(); }, {}};
}

ConnectionInfo::ConnectionInfo(const RunDir& run_dir, const Settings& settings, Poster& poster, Sources sources)
    : run_dir_(run_dir),
      settings_(settings),
      poster_(poster),
      sources_(std::move(sources)),
      current_seq_(std::make_shared<std::uint64_t>(0)) {}

// The counter goes first, so closures already posted, or posted while the workers finish, find it
// expired. The join must follow, since the workers use settings_, sources_ and poster_ through
// this object.
ConnectionInfo::~ConnectionInfo() {
  current_seq_.reset();
  workers_.JoinAll();
}

void ConnectionInfo::Refresh(std::function<void(const ConnectionTexts&)> show) {
  const std::uint64_t seq = next_seq_++;
  *current_seq_ = seq;
  std::weak_ptr<std::uint64_t> current = current_seq_;
  // Settings and properties are small files: read here, the network is asked on the worker.
  ConnectionTexts texts;
  texts.port = connection::ServerPort(run_dir_);
  const bool has_page = !TrimBlanks(settings_.ReadSetting(publicip::kSection, publicip::kPageKey)).empty();
  texts.public_pending = has_page;
  texts.public_text = std::string(has_page ? connection::kLookingUp : connection::kNoIpPage);
  auto shown = std::make_shared<std::function<void(const ConnectionTexts&)>>(std::move(show));
  auto post = [this, current, seq, shown](ConnectionTexts t) {
    // The posted closure does not hold `this`, so it may still run after the object is destroyed.
    poster_.Post([current, seq, shown, t = std::move(t)] {
      auto live = current.lock();
      if (live && *live == seq && *shown) (*shown)(t);
    });
  };
  workers_.Spawn([this, texts, has_page, post]() mutable {
    const std::vector<platform::NetInterface> nics =
        sources_.interfaces ? sources_.interfaces() : std::vector<platform::NetInterface>{};
    for (const std::string& address : platform::ActiveLanIpv4(nics))
      texts.lan.push_back(connection::Endpoint(address, texts.port));
    post(texts);
    if (!has_page) return;
    const PublicIpResult result = QueryPublicIp(settings_, sources_.http_get);
    texts.public_pending = false;
    texts.public_found = result.status == PublicIpStatus::kFound;
    texts.public_text = connection::PublicText(result, texts.port);
    post(std::move(texts));
  });
}

// The counter serves here as a sign of life alone: its value is not compared, so a Refresh started
// meanwhile does not drop the answer.
void ConnectionInfo::LookUpPublicAddress(std::function<void(const std::string&)> show) {
  std::weak_ptr<std::uint64_t> alive = current_seq_;
  workers_.Spawn([this, alive, show = std::move(show)] {
    const std::string text = connection::PublicAddressText(QueryPublicIp(settings_, sources_.http_get));
    poster_.Post([alive, show, text] {
      if (alive.lock() && show) show(text);
    });
  });
}

}  // namespace vestrant
