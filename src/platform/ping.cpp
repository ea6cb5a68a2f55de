// What both systems share: the name lookup with its time limit, and the
// rules on numeric addresses.
#include "platform/ping.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/bounded_call.h"
#include "platform/ping_system.h"

namespace vestrant::platform {

namespace {

// Lookups still running after their caller gave up; past this many the
// resolver is not answering anyway, and a new lookup fails at once.
constexpr int kMaxRunningLookups = 8;

// Every address the resolver gives, in its order, each once.
std::vector<std::string> LookUp(const std::string& host) {
  std::vector<std::string> addresses;
  for (std::string& a : ping_system::ResolverAddresses(host)) {
    if (std::find(addresses.begin(), addresses.end(), a) == addresses.end()) addresses.push_back(std::move(a));
  }
  return addresses;
}

bool IsV4(const std::string& text) {
  std::uint8_t bytes[4];
  return ping_system::ParseV4(text, bytes);
}

}  // namespace

std::string ResolveToDottedAddress(const std::string& host, int timeout_ms) {
  if (!ping_system::Ready()) return {};
  if (IsV4(host)) return host;
  for (const std::string& a : ResolveAllAddresses(host, timeout_ms)) {
    if (IsV4(a)) return a;
  }
  return {};
}

std::vector<std::string> ResolveAllAddresses(const std::string& host, int timeout_ms) {
  if (host.empty() || !ping_system::Ready()) return {};
  std::uint8_t v6[16];
  if (IsV4(host) || ping_system::ParseV6(host, v6)) return {host};
  static BoundedCalls lookups(kMaxRunningLookups);
  std::optional<std::vector<std::string>> found = lookups.Run<std::vector<std::string>>(
      std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0), [host] { return LookUp(host); });
  return found ? std::move(*found) : std::vector<std::string>{};
}

bool IsLoopbackAddress(const std::string& numeric_address) {
  if (!ping_system::Ready()) return false;
  std::uint8_t v4[4];
  if (ping_system::ParseV4(numeric_address, v4)) return v4[0] == 127;
  std::uint8_t v6[16];
  if (!ping_system::ParseV6(numeric_address, v6)) return false;
  static constexpr std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6, kLoopback, 16) == 0 || (std::memcmp(v6, kMapped, 12) == 0 && v6[12] == 127);
}

}  // namespace vestrant::platform
