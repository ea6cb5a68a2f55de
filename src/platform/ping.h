#pragma once
// Host-name resolution and the ICMP echo (ping).
#include <string>
#include <vector>

namespace vestrant::platform {

// A name lookup has no time limit of its own: these give up after
// `timeout_ms` (the lookup then ends by itself in the background).
inline constexpr int kDefaultResolveTimeoutMs = 5000;

// The first IPv4 address of a host name (or of a dotted address) as
// "a.b.c.d"; empty when it does not resolve in time.
std::string ResolveToDottedAddress(const std::string& host, int timeout_ms = kDefaultResolveTimeoutMs);

// Every address, IPv4 and IPv6, of a host name or numeric address, as
// numeric text without brackets; empty when it does not resolve in time.
std::vector<std::string> ResolveAllAddresses(const std::string& host, int timeout_ms = kDefaultResolveTimeoutMs);

// Whether a numeric address is one of this machine's loopback addresses:
// 127.0.0.0/8, ::1, or a 127 address written as IPv4-mapped IPv6.
bool IsLoopbackAddress(const std::string& numeric_address);

// Sends one ICMP echo request to a dotted IPv4 address and waits for its
// reply for at most `timeout_ms`. The round trip in milliseconds, or -1 when
// no reply came, the address is bad or no echo could be sent.
int PingOnce(const std::string& dotted_address, int timeout_ms);

// Whether this process may send ICMP echoes at all.
bool IcmpAvailable();

}  // namespace vestrant::platform
