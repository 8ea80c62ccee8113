// The engine's revs and load, for the gauges and the engine sound. The
// gearbox ties the revs to the road speed in each gear (idle at a standstill,
// maxEngineRPM at the top of the gear); in first gear and reverse a slipping
// clutch lets the throttle raise them at low speed; in neutral they follow
// the throttle freely; while shifting they fall towards the next gear's revs
// and the engine stops pulling (the dip a driver hears).
#include <algorithm>

#include "platform/car/CarController.h"
#include "platform/core/Math.h"

namespace cb {
namespace {
constexpr float kRiseRpmPerSecond = 2600.f;
constexpr float kFallRpmPerSecond = 1600.f;
constexpr float kStopRpmPerSecond = 900.f;   // winding down after the engine stops
constexpr float kClutchShare = 0.45f;        // of the rev range the slipping clutch allows
constexpr float kLoadRate = 6.f;             // 1/s
}  // namespace

void CarController::updateRevs(float dt, float drivePedal) {
  const float idle = std::max(0.f, minEngineRPM);
  const float range = std::max(1.f, maxEngineRPM - idle);
  float target = 0.f, load = 0.f;
  if (engineRunning) {
    const int gears = std::max(1, totalGears);
    const int gear = changingGear ? gearTarget_ : currentGear;
    const float top = gear < 0 ? std::max(1.f, maxReverseSpeed)
                               : std::max(1.f, maxspeed * float(gear + 1) / float(gears));
    const float road = idle + range * std::clamp(speed / top, 0.f, 1.05f);
    if (NGear) {
      target = idle + range * 0.9f * drivePedal;
      load = 0.3f * drivePedal;
    } else if (changingGear) {
      target = road;
    } else {
      target = road;
      if (gear <= 0) target = std::max(target, idle + range * kClutchShare * drivePedal);
      load = drivePedal;
    }
  }
  const float rate = !engineRunning ? kStopRpmPerSecond : (target > engineRPM ? kRiseRpmPerSecond : kFallRpmPerSecond);
  engineRPM = moveTowards(engineRPM, target, rate * dt);
  engineLoad = moveTowards(engineLoad, load, kLoadRate * dt);
}

}  // namespace cb
