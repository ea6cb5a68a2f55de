#include "platform/net_interfaces.h"

#include <gtest/gtest.h>

#include "base/bytes.h"

namespace vestrant {
namespace {

using platform::NetInterface;

bool IsDottedIpv4(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ".");
  if (parts.size() != 4) return false;
  for (const std::string& p : parts) {
    if (p.empty() || p.size() > 3 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    if (std::stoi(p) > 255 || (p.size() > 1 && p[0] == '0')) return false;
  }
  return true;
}

TEST(NetInterfacesTest, LanAddressesAreThoseOfActiveOrdinaryInterfaces) {
  const std::vector<NetInterface> nics = {
      {"lo", true, true, {"127.0.0.1"}},
      {"eth0", true, false, {"192.168.1.5", "10.0.0.7"}},
      {"wlan0", false, false, {"192.168.2.9"}},          // down
      {"tun0", true, false, {"127.0.1.1", "0.0.0.0"}},   // loopback range and "any" on an ordinary one
      {"br0", true, false, {"10.0.0.7", "172.16.0.1"}},  // repeats one of eth0
  };
  const std::vector<std::string> want = {"192.168.1.5", "10.0.0.7", "172.16.0.1"};
  EXPECT_EQ(platform::ActiveLanIpv4(nics), want);
  EXPECT_TRUE(platform::ActiveLanIpv4({}).empty());
}

TEST(NetInterfacesTest, DottedForm) {
  const unsigned char a[4] = {192, 168, 0, 1};
  const unsigned char b[4] = {0, 255, 10, 100};
  EXPECT_EQ(platform::DottedIpv4(a), "192.168.0.1");
  EXPECT_EQ(platform::DottedIpv4(b), "0.255.10.100");
}

TEST(NetInterfacesTest, SystemListIsWellFormedAndLanAddressesExcludeLoopback) {
  const std::vector<NetInterface> nics = platform::ListNetInterfaces();
  // Every system here has at least its loopback interface.
  ASSERT_FALSE(nics.empty());
  bool loopback_seen = false;
  for (const NetInterface& nic : nics) {
    EXPECT_FALSE(nic.name.empty());
    EXPECT_FALSE(nic.ipv4.empty()) << nic.name;
    for (const std::string& address : nic.ipv4) {
      EXPECT_TRUE(IsDottedIpv4(address)) << nic.name << ": " << address;
      if (address == "127.0.0.1") {
        EXPECT_TRUE(nic.loopback) << nic.name;
        loopback_seen = true;
      }
    }
  }
  EXPECT_TRUE(loopback_seen) << "127.0.0.1 is on some interface";
  for (const std::string& address : platform::ActiveLanIpv4(nics)) {
    EXPECT_TRUE(IsDottedIpv4(address)) << address;
    EXPECT_FALSE(address.starts_with("127.")) << address;
  }
}

}  // namespace
}  // namespace vestrant
