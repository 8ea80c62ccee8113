#pragma once
// Where the link listens and where it announces the game. The program fills
// these from the configuration file before the first scene loads; tests point
// them at loopback addresses. Port 0 keeps the scene's `listenPort`.
#include <string>

namespace cb {

struct RemoteLinkSettings {
  std::string listenAddress = "0.0.0.0";            ///< local address the game receives on
  std::string announceAddress = "255.255.255.255";  ///< where announcements go
  int port = 0;                                     ///< 1..65535 overrides `listenPort`
  int announcePort = 0;                             ///< 1..65535: announcements' port (0: the link's port)

  /// The settings every link handler reads when it starts.
  static RemoteLinkSettings& current();
};

}  // namespace cb
