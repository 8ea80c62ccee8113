#pragma once
// The controller profiles a game can expect, and their three-letter codes as
// they appear in announcements.
#include <cstdint>
#include <string>

namespace cb {

enum class ControlName : int32_t {
  FPS = 0,    ///< "FPS": GyroHandler
  CAR = 1,    ///< "CAR": CarHandler (drives the bus)
  GOl = 2,    ///< "GOL": GyroGolf
  TAT = 3,    ///< "TAT": GyroTableTennis
  SHAKE = 4,  ///< code left as set; data datagrams are dropped
  BIK = 5,    ///< "BIK": BikeHandler
  JOG = 6,    ///< "JOG": JoggingHandler
};

/// The profile's code, or empty for SHAKE and unknown values (their code is
/// whatever the scene set).
std::string controlCode(ControlName c);

}  // namespace cb
