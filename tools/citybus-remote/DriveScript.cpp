/*
 * Turns drive-script text into timed steps, all or nothing: the first bad step discards those
 * already parsed and leaves its reason in `error`. Each part between semicolons gets its own
 * stream, so a malformed step cannot shift the reading of the next.
 */
#include "tools/citybus-remote/DriveScript.h"

#include <cmath>
#include <sstream>

namespace cb::remote_client {

std::optional<std::vector<DriveStep>> parseDriveScript(const std::string& text, std::string& error) {
  std::vector<DriveStep> steps;
  std::stringstream all(text);
  std::string part;
  while (std::getline(all, part, ';')) {
    std::istringstream in(part);
    std::string pedal, extra;
    DriveStep s;
    if (!(in >> pedal)) continue;  // empty step
    // The last read has to fail: a leftover word, such as the 5 in "accel 0 3 5", rejects the
    // step.
    if (!(in >> s.steer >> s.seconds) || (in >> extra)) {
      error = "step '" + part.substr(0, 40) + "': expected PEDAL STEER SECONDS";
      return std::nullopt;
    }
    if (pedal == "accel") s.accelerate = true;
    else if (pedal == "brake") s.brake = true;
    else if (pedal != "coast") {
      error = "step '" + part.substr(0, 40) + "': pedal is accel, brake or coast";
      return std::nullopt;
    }
    if (!std::isfinite(s.steer) || s.steer < -1 || s.steer > 1 || !std::isfinite(s.seconds) || s.seconds <= 0 ||
        s.seconds > 3600) {
      error = "step '" + part.substr(0, 40) + "': steer in -1..1, seconds in 0..3600";
      return std::nullopt;
    }
    steps.push_back(s);
    // Checked after the push, so 1000 steps pass and one more fails.
    if (steps.size() > 1000) {
      error = "at most 1000 steps";
      return std::nullopt;
    }
  }
  if (steps.empty()) {
    error = "no steps";
    return std::nullopt;
  }
  return steps;
}

}  // namespace cb::remote_client
