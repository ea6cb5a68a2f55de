// Name lookups of the platform layer, on loopback names and names that do
// not resolve only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/ping.h"

namespace vestrant {
namespace {

TEST(ResolveTest, LoopbackAddressesAreTheLoopbackNetworksOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"127.0.0.1", true},
      {"127.255.3.4", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::ffff:127.0.0.2", true},
      {"128.0.0.1", false},
      {"10.0.0.1", false},
      {"0.0.0.0", false},
      {"::", false},
      {"::2", false},
      {"::ffff:10.0.0.1", false},
      {"localhost", false},
      {"", false},
      {" 127.0.0.1", false},
      {"127.0.0.1:25", false},
  };
  for (const auto& [address, loopback] : cases) {
    EXPECT_EQ(platform::IsLoopbackAddress(address), loopback) << "'" << address << "'";
  }
}

TEST(ResolveTest, AllAddressesOfLoopbackNamesAndLiterals) {
  EXPECT_EQ(platform::ResolveAllAddresses("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(platform::ResolveAllAddresses("::1"), std::vector<std::string>{"::1"});
  const std::vector<std::string> local = platform::ResolveAllAddresses("localhost");
  EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
  for (const std::string& a : local) EXPECT_TRUE(platform::IsLoopbackAddress(a)) << a;
  EXPECT_EQ(platform::ResolveToDottedAddress("localhost", 5000), "127.0.0.1");
}

TEST(ResolveTest, NamesThatDoNotResolveGiveNothingWithinTheLimit) {
  const auto start = std::chrono::steady_clock::now();
  // An empty label fails in the resolver itself, before any name server is asked.
  EXPECT_TRUE(platform::ResolveAllAddresses("no-such-host..invalid", 2000).empty());
  EXPECT_EQ(platform::ResolveToDottedAddress("no-such-host..invalid", 2000), "");
  EXPECT_TRUE(platform::ResolveAllAddresses("", 2000).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vestrant
