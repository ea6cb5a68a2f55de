#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net_interfaces.h"

namespace vestrant::platform {

std::vector<NetInterface> ListNetInterfaces() {
  std::vector<NetInterface> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  // One entry per address: gathered by interface name, in first-seen order.
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || a->ifa_name == nullptr) continue;
    NetInterface* nic = nullptr;
    for (NetInterface& known : out) {
      if (known.name == a->ifa_name) nic = &known;
    }
    if (nic == nullptr) {
      out.push_back(NetInterface{a->ifa_name, false, false, {}});
      nic = &out.back();
    }
    nic->up = nic->up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
    nic->loopback = nic->loopback || (a->ifa_flags & IFF_LOOPBACK);
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    nic->ipv4.push_back(DottedIpv4(reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr)));
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace vestrant::platform
