#pragma once
// What the portable name lookup (ping.cpp) needs of each system's sockets.
#include <cstdint>
#include <string>
#include <vector>

namespace vestrant::platform::ping_system {

// Whether sockets can be used at all (Windows starts them once per process).
bool Ready();

// The bytes of a numeric IPv4 / IPv6 address, in network order; false when
// the text is not one.
bool ParseV4(const std::string& text, std::uint8_t (&bytes)[4]);
bool ParseV6(const std::string& text, std::uint8_t (&bytes)[16]);

// The numeric text of every address the resolver gives for a host name, in
// its order; blocks for as long as the resolver takes.
std::vector<std::string> ResolverAddresses(const std::string& host);

}  // namespace vestrant::platform::ping_system
