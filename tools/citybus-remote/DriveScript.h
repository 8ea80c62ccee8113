#pragma once
// A scripted drive for citybus-remote --script: steps separated by ';', each
// "PEDAL STEER SECONDS" with PEDAL one of accel, brake, coast, e.g.
//   "accel 0 3; accel 0.6 2.5; brake 0 2"
// STEER is in the game's sense, -1 (full left) .. 1 (full right).
#include <optional>
#include <string>
#include <vector>

namespace cb::remote_client {

struct DriveStep {
  bool accelerate = false;
  bool brake = false;
  float steer = 0.f;
  double seconds = 0;
};

/// The steps, or nullopt with the reason in `error` (one line).
std::optional<std::vector<DriveStep>> parseDriveScript(const std::string& text, std::string& error);

}  // namespace cb::remote_client
