// The autopilot in the tutorial: it reads each pointer for a moment, as a
// first-time player would, then does what the pointer asks with the controls
// it points at: D on the gear lever, GO, the steering both ways, the drive to
// the yellow bay, and BRAKE once the brake pointer shows.
#include <glm/geometric.hpp>

#include "app/lib/Autopilot.h"
#include "app/lib/LevelHud.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/physics/Rigidbody.h"

namespace cb {
namespace {

using autopilot::Controls;

constexpr double kReadSeconds = 1.5;  // real seconds a pointer is read before acting on it
constexpr double kResultPause = 1.5;  // real seconds the result panel is looked at
constexpr const char* kComplete = "TutorialComplete";
constexpr float kBaySpeed = 5.f;      // units/s driven towards the bay

// The pointers in the order they come up.
constexpr const char* kPointers[] = {"Tutorial/DriveAnim", "Tutorial/RaceAnim", "Tutorial/LeftTiltAnim",
                                     "Tutorial/RightTiltAnim", "Tutorial/DestPointAnim", "Tutorial/ParkBus",
                                     "Tutorial/BrakeAnim"};

bool shown(const char* inHud) { return level_hud::find(inHud) != nullptr; }

Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

}  // namespace

Controls Autopilot::driveToBay(CarController& car) {
  Rigidbody* rb = car.rigid();
  GameObject* bay = GameObject::Find("TutorialBay");
  if (!rb || !bay) return Controls{};
  const Transform& t = car.transform();
  autopilot::BusState bus{ground(t.position()), glm::normalize(ground(t.forward())),
                          glm::dot(rb->velocity(), t.forward())};
  if (bayRoute_.empty()) {
    // Straight on from where the bus stands, through the bay's centre and on.
    const Vec2 centre = ground(bay->transform().position());
    const Vec2 ahead = glm::normalize(ground(bay->transform().forward()));
    bayRoute_ = autopilot::Route({bus.position, centre, centre + ahead * 30.f});
    bayAlong_ = bayRoute_.vertexAlong(1);
  }
  const float along = bayRoute_.project(bus.position).along;
  Controls c;
  c.steer = autopilot::steerTowards(bayRoute_, bus, cfg_.tuning);
  const float target = std::min(kBaySpeed, autopilot::targetSpeed(bayRoute_, along, bayAlong_, cfg_.tuning));
  // At rest in the bay the pedals are let go: the brake is pressed when the
  // brake pointer asks for it.
  if (std::abs(along - bayAlong_) < 2.f && std::abs(bus.speed) < 0.3f) return Controls{c.steer};
  const Controls p = autopilot::pedalsFor(bus.speed, target);
  c.throttle = p.throttle;
  c.brake = p.brake;
  return c;
}

void Autopilot::observeTutorial() {
  const double now = Engine::get().clock().unscaledTime;
  const bool complete = shown(kComplete);
  if (complete && phase_ != Phase::Result) {
    releaseDriving();
    recordResult(true, "");
    phase_ = Phase::Result;
    resultAt_ = now;
    return;
  }
  if (phase_ == Phase::Result) {
    if (now - resultAt_ >= kResultPause) finish("");
    return;
  }
  if (now - sceneStart_ > cfg_.attemptLimit) {
    recordResult(false, "gave up in the tutorial at " + (tutorialPointer_.empty() ? "no pointer" : tutorialPointer_));
    return finish("");
  }
  if (shown(level_hud::Loading)) return;

  std::string pointer;
  for (const char* p : kPointers)
    if (shown(p)) pointer = p;
  if (pointer != tutorialPointer_) {
    tutorialPointer_ = pointer;
    tutorialPointerAt_ = now;
  }
  const bool reading = now - tutorialPointerAt_ < kReadSeconds;
  CarController* car = CarSettings::activePlayerVehicle();
  phase_ = Phase::Drive;
  if (pointer == kPointers[0]) {
    releaseDriving();
    if (!reading) press("Controls/GearD");
  } else if (pointer == kPointers[1]) {
    if (!reading) press("Controls/Race");
  } else if (pointer == kPointers[2] || pointer == kPointers[3]) {
    Controls c;
    if (!reading) c.steer = pointer == kPointers[2] ? -1.f : 1.f;
    setControls(c);
  } else if (pointer == kPointers[6]) {
    // Still stopping in the bay (a brake already held ends the step), then BRAKE as the pointer asks.
    if (car) setControls(driveToBay(*car));
    if (!reading) press("Controls/Brake");
  } else if (car) {
    // The bay pointer, the park notice, and the wait until the bay opens.
    setControls(driveToBay(*car));
  }
}

}  // namespace cb
