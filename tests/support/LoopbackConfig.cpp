/*
 * Keeps tests off the outside network: one function builds a configuration aimed at a closed local
 * port, the other recognises loopback addresses.
 */
#include "tests/support/LoopbackConfig.h"

namespace cb::test {

GameConfig loopbackConfig() {
  GameConfig c;
  c.dailyRewardUrl = kClosedLoopbackPage;
  return c;
}

bool onLoopback(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const std::string host = url.substr(scheme + 3, url.find_first_of(":/", scheme + 3) - (scheme + 3));
  return host.rfind("127.", 0) == 0;
}

}  // namespace cb::test
