/*
 * Holds the single set of subsystem ports, created empty on first use.
 */
#include "session/LevelPorts.h"

namespace cb {

LevelPorts& LevelPorts::get() {
  static LevelPorts ports;
  return ports;
}

}  // namespace cb
