#pragma once
// The remote-controller link as the program runs it: its addresses from the
// configuration, and the lines a run without a window prints when a
// controller links or leaves (with where the bus is, so a person or a test
// can see that the remote drove it).
#include <ostream>
#include <string>

namespace cb {

struct GameConfig;
class Engine;

/// Installs "remote.address" and "remote.announce" for the link handler.
void applyRemoteLinkConfig(const GameConfig& c);

/// "bus at (x, z) heading h" for the player's bus, or empty when none is out.
std::string busPoseText();

/// Prints "[t s] remote linked: A.B.C.D, bus at ..." and "[t s] remote unlinked, bus at ..."
/// as the link changes; call once a frame.
class RemoteLinkEcho {
 public:
  void frame(const Engine& engine, std::ostream& out);

 private:
  bool linked_ = false;
};

}  // namespace cb
