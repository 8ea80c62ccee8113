#pragma once
// The autopilot's parking driver: follows the way a careful driver takes
// through the running parking course (the course's "Path" markers, each
// named F.. forward or R.. reverse) slowly, and stops with the bus's centre
// on the last marker, inside the finish bay.
#include <vector>

#include "app/lib/AutopilotDriving.h"

namespace cb {

class CarController;

class ParkingDriver {
 public:
  explicit ParkingDriver(const autopilot::DriverTuning& tuning) : tuning_(tuning) {}
  /// A new course: the markers are read again at the next drive.
  void reset();
  /// The controls for this frame.
  autopilot::Controls drive(CarController& car);

  /// Walking pace the courses are driven at, units/s.
  static constexpr float kSpeed = 2.6f;

 private:
  struct Leg {
    autopilot::Route route;
    bool reverse = false;
  };
  bool read();

  autopilot::DriverTuning tuning_;
  std::vector<Leg> legs_;
  size_t leg_ = 0;
  bool read_ = false;
};

}  // namespace cb
