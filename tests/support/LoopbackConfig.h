#pragma once
// Tests reach the network only on loopback. The game's configuration as a
// test starts it: the defaults, except that the daily reward dates itself from
// a closed port on 127.0.0.1 (it shows NO CONNECTION at once) instead of the
// public page a player's game asks. A test of the calendar sets its own
// server on 127.0.0.1.
//
//   GameConfig c = cb::test::loopbackConfig();  // not GameConfig{}
//   c.padDeadZone = 0.2f;
//   setGameConfig(c);
#include <string>

#include "platform/core/Config.h"

namespace cb::test {

inline constexpr const char* kClosedLoopbackPage = "http://127.0.0.1:9/";

/// The default configuration with the daily reward's page on loopback.
GameConfig loopbackConfig();

/// Whether an http(s) address names a host in 127.0.0.0/8.
bool onLoopback(const std::string& url);

}  // namespace cb::test
