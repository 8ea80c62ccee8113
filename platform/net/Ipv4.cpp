#include "platform/net/Ipv4.h"

#include <arpa/inet.h>

#include <fmt/format.h>

namespace cb::net {

std::optional<uint32_t> parseIpv4(std::string_view text) {
  // inet_pton takes exactly four decimal parts, no leading zeros ambiguity, no names.
  if (text.empty() || text.size() > 15) return std::nullopt;
  const std::string s(text);
  in_addr a{};
  if (inet_pton(AF_INET, s.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

std::string formatIpv4(uint32_t address) {
  return fmt::format("{}.{}.{}.{}", (address >> 24) & 0xff, (address >> 16) & 0xff, (address >> 8) & 0xff,
                     address & 0xff);
}

std::string toString(const Endpoint& e) { return fmt::format("{}:{}", formatIpv4(e.address), e.port); }

}  // namespace cb::net
