#pragma once
// The machine's network interfaces and their IPv4 addresses, as the system
// reports them (no helper program is run).
#include <string>
#include <vector>

namespace vestrant::platform {

struct NetInterface {
  // The system's name for it ("eth0"; on Windows the adapter's name as the
  // network settings show it, in the narrow code page).
  std::string name;
  // Up and connected: it can carry traffic now.
  bool up = false;
  bool loopback = false;
  // Dotted IPv4 addresses ("192.168.1.5"), in the system's order.
  std::vector<std::string> ipv4;
};

// Every interface that has at least one IPv4 address; empty when the system
// does not tell.
std::vector<NetInterface> ListNetInterfaces();

// The IPv4 addresses of the interfaces that are up and not loopback, without
// 127.x.x.x and 0.0.0.0 and without repeats, in the order given.
std::vector<std::string> ActiveLanIpv4(const std::vector<NetInterface>& interfaces);

// "a.b.c.d" of an address held as four bytes, first byte first.
std::string DottedIpv4(const unsigned char bytes[4]);

}  // namespace vestrant::platform
