#pragma once
// Host-name resolution and the ICMP echo (ping).
#include <string>

namespace vestrant::platform {

// The first IPv4 address of a host name (or of a dotted address) as
// "a.b.c.d"; empty when it does not resolve.
std::string ResolveToDottedAddress(const std::string& host);

// Sends one ICMP echo request to a dotted IPv4 address and waits for its
// reply for at most `timeout_ms`. The round trip in milliseconds, or -1 when
// no reply came, the address is bad or no echo could be sent.
int PingOnce(const std::string& dotted_address, int timeout_ms);

// Whether this process may send ICMP echoes at all.
bool IcmpAvailable();

}  // namespace vestrant::platform
