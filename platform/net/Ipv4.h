#pragma once
// IPv4 addresses and end points as the link uses them: dotted-decimal text in,
// dotted-decimal text out. Only numeric addresses are accepted (no name
// lookup), so outside text never reaches a resolver.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cb::net {

/// An IPv4 address and UDP port, both in host byte order.
struct Endpoint {
  uint32_t address = 0;  ///< 0 = any local address
  uint16_t port = 0;     ///< 0 = any free port (when binding)

  bool operator==(const Endpoint&) const = default;
};

/// "a.b.c.d" to an address; nullopt for anything else (names, spaces, IPv6).
std::optional<uint32_t> parseIpv4(std::string_view text);
/// An address as "a.b.c.d".
std::string formatIpv4(uint32_t address);
/// "a.b.c.d:port".
std::string toString(const Endpoint& e);

constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kBroadcastAddress = 0xffffffffu;  ///< 255.255.255.255
/// True for 127.0.0.0/8.
constexpr bool isLoopback(uint32_t address) { return (address >> 24) == 127; }

}  // namespace cb::net
