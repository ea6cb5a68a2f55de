#include "platform/net_interfaces.h"

#include <algorithm>

namespace vestrant::platform {

std::vector<std::string> ActiveLanIpv4(const std::vector<NetInterface>& interfaces) {
  std::vector<std::string> out;
  for (const NetInterface& nic : interfaces) {
    if (!nic.up || nic.loopback) continue;
    for (const std::string& address : nic.ipv4) {
      // A loopback address on an ordinary interface is still no use to a friend.
      if (address.empty() || address.starts_with("127.") || address == "0.0.0.0") continue;
      if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
    }
  }
  return out;
}

std::string DottedIpv4(const unsigned char bytes[4]) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += '.';
    out += std::to_string(static_cast<unsigned>(bytes[i]));
  }
  return out;
}

}  // namespace vestrant::platform
