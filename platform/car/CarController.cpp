/*
 * Each physics step turns the player's input into torque, brake and steering angle on the wheel
 * colliders. FixedUpdate measures the speed, reads the inputs, lets the gearbox react to both,
 * settles which pedal drives and which brakes, and only then updates the revs and writes to the
 * wheels. A gear change runs beside it as a coroutine: while changingGear is set the motor gives
 * no torque, and currentGear and direction keep their old values until the delay is over.
 */
#include "platform/car/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/car/CarSettings.h"
#include "platform/car/CarTouchButton.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace cb {
namespace {

Ref<CarController> g_active;

/// Below this speed (km/h) the automatic gearbox may swap forward and reverse.
constexpr float kStandstill = 3.f;
/// Share of first gear's pull left in top gear.
constexpr float kTopGearPull = 0.75f;

}  // namespace

CarController* CarSettings::activePlayerVehicle() { return g_active.get(); }

Rigidbody* CarController::rigid() const { return gameObject().GetComponent<Rigidbody>(); }

void CarController::OnEnable() {
  if (playerVehicle) g_active = this;
}

// Clears the reference only if it still points here, so disabling an old vehicle after a new one
// was enabled leaves the new one active.
void CarController::OnDisable() {
  if (g_active.get() == this) g_active.reset();
}

void CarController::StartEngine() { engineRunning = true; }

void CarController::KillEngine() { engineRunning = false; }

// Asking for the gear already engaged, or already being shifted to, does nothing, so a repeated
// request cannot restart the delay. A different gear during a shift replaces the pending one and
// waits the full delay again. With totalGears at 0 the upper bound is still 0, which keeps first
// gear valid.
void CarController::ChangeGear(int gear) {
  gear = std::clamp(gear, -1, std::max(0, totalGears - 1));
  if (changingGear && gear == gearTarget_) return;
  if (!changingGear && gear == currentGear) return;
  // The earlier routine must end here, or it would wake later and engage the gear that was
  // replaced.
  if (gearRoutine_) StopCoroutine(gearRoutine_);
  gearTarget_ = gear;
  gearRoutine_ = StartCoroutine(ChangeGearRoutine(gear));
}

Routine CarController::ChangeGearRoutine(int gear) {
  changingGear = true;
  co_await Wait(gearShiftingDelay);
  currentGear = gear;
  direction = gear < 0 ? -1 : 1;
  changingGear = false;
  gearRoutine_ = {};
}

void CarController::SetExternalInputs(float steer, float throttle, float brake, float handbrake) {
  extSteer_ = std::clamp(steer, -1.f, 1.f);
  extThrottle_ = std::clamp(throttle, 0.f, 1.f);
  extBrake_ = std::clamp(brake, 0.f, 1.f);
  extHandbrake_ = std::clamp(handbrake, 0.f, 1.f);
}

// Only motion along the forward axis counts, so rolling backwards is negative: 10 m/s ahead gives
// 36, 5 m/s back gives -18. Without a rigid body it is 0.
float CarController::signedSpeed() const {
  Rigidbody* rb = rigid();
  if (!rb) return 0.f;
  return glm::dot(rb->velocity(), transform().forward()) * 3.6f;
}

static float rampTowards(float current, float target, float rise, float fall, float dt) {
  return moveTowards(current, target, (target > current ? rise : fall) * dt);
}

void CarController::readInputs(float dt) {
  if (!canControl) {
    throttleInput = brakeInput = handbrakeInput = stopInput = 0.f;
    pedalThrottle_ = pedalBrake_ = pedalStop_ = digitalSteer_ = 0.f;
    steerInput = moveTowards(steerInput, 0.f, steerCentreSpeed * dt);
    return;
  }
  if (CarSettings::mode == ControlMode::Joystick) {
    steerInput = extSteer_;
    throttleInput = extThrottle_;
    brakeInput = extBrake_;
    handbrakeInput = extHandbrake_;
    stopInput = 0.f;
    return;
  }
  // Pedals are buttons in every touch mode; the keyboard works beside them.
  pedalThrottle_ = rampTowards(pedalThrottle_, CarTouchButton::value(CarButtonKind::Throttle), throttleRise,
                               throttleFall, dt);
  pedalBrake_ = rampTowards(pedalBrake_, CarTouchButton::value(CarButtonKind::Brake), brakeRise, brakeFall, dt);
  pedalStop_ = rampTowards(pedalStop_, CarTouchButton::value(CarButtonKind::Stop), brakeRise, brakeFall, dt);
  stopInput = pedalStop_;
  const float vertical = Input::GetAxis("Vertical");
  // The larger source wins, not the sum. The lower half of the axis is the brake: -0.6 alone gives
  // throttle 0 and brake 0.6.
  throttleInput = std::max(pedalThrottle_, std::max(0.f, vertical));
  brakeInput = std::max(pedalBrake_, std::max(0.f, -vertical));
  handbrakeInput = std::max(CarTouchButton::value(CarButtonKind::Handbrake),
                            Input::GetKey(KeyCode::Space) ? 1.f : 0.f);
  readSteering(dt);
}

// Sources are tried in a fixed order and the first one active sets steerInput: keys or buttons,
// their glide back to the centre, an analogue axis, then the source of the control mode.
void CarController::readSteering(float dt) {
  // Digital steering: the arrow keys in every mode, the < > buttons in theirs.
  float digital = Input::KeyboardAxis("Horizontal");
  if (digital == 0 && CarSettings::mode == ControlMode::TouchButtons)
    digital = CarTouchButton::value(CarButtonKind::Right) - CarTouchButton::value(CarButtonKind::Left);
  if (digital != 0) {
    // A direct change from left to right restarts the ease but goes on from digitalSteer_ as it
    // stands.
    if (digital != digitalDir_) {
      // A new press starts from where the bus is steering now, slowly.
      if (digitalDir_ == 0) digitalSteer_ = steerInput;
      digitalHeld_ = 0.f;
      digitalDir_ = digital;
    }
    digitalHeld_ += dt;
    // With the defaults, a 0.2 s hold gives an ease of 0.35 + 0.65 * 0.5 = 0.675, and at 40 km/h
    // the rate is 2 * 0.675 / 2 = 0.675 lock per second. The lower bounds keep a zero ease time or
    // falloff from dividing by zero.
    const float ease = 0.35f + 0.65f * std::min(1.f, digitalHeld_ / std::max(1e-3f, steerEaseTime));
    const float rate = steerSpeed * ease / (1.f + speed / std::max(1.f, steerSpeedFalloff));
    digitalSteer_ = moveTowards(digitalSteer_, digital, rate * dt);
  } else {
    digitalDir_ = 0.f;
    digitalHeld_ = 0.f;
    digitalSteer_ = moveTowards(digitalSteer_, 0.f, steerCentreSpeed * dt);
  }
  // After release the digital value stays in charge until it reaches exactly 0, so the other
  // sources cannot cut in during the glide.
  if (digital != 0 || digitalSteer_ != 0) {
    steerInput = digitalSteer_;
    return;
  }
  // Analogue: a game pad's stick or an axis override glides at steerSpeed.
  const float analogue = Input::GetAxisRaw("Horizontal");
  if (analogue != 0) {
    steerInput = moveTowards(steerInput, analogue, steerSpeed * dt);
    return;
  }
  switch (CarSettings::mode) {
    case ControlMode::SteeringWheel:
      steerInput =
          std::clamp(CarSettings::steeringWheelAxis ? CarSettings::steeringWheelAxis() : 0.f, -1.f, 1.f);
      break;
    case ControlMode::TouchButtons: steerInput = moveTowards(steerInput, 0.f, steerCentreSpeed * dt); break;
    case ControlMode::Tilt:
      steerInput = std::clamp(Input::acceleration().x * CarSettings::tiltSensitivity, -1.f, 1.f);
      break;
    case ControlMode::Joystick: break;  // read above
  }
}

// The timer grows only while one full set of conditions holds and otherwise drops to 0. Speed is
// signed here: a bus rolling backwards at 10 km/h in a forward gear also counts for reverse, while
// one rolling ahead at 5 does not. The stop pedal blocks the change to reverse.
void CarController::automaticReverse(float along, float dt) {
  if (semiAutomaticGear || changingGear) {
    standstillHeld_ = 0.f;
    return;
  }
  // Asked to swap direction at a standstill: the brake held in a forward
  // gear, or the throttle held in reverse. Only after reverseDelay, so a
  // player braking to a stop does not roll straight on backwards.
  const bool toReverse =
      direction > 0 && brakeInput > 0.5f && throttleInput < 0.05f && stopInput < 0.05f && along < kStandstill;
  const bool toForward = direction < 0 && throttleInput > 0.5f && brakeInput < 0.05f && along > -kStandstill;
  standstillHeld_ = toReverse || toForward ? standstillHeld_ + dt : 0.f;
  if (standstillHeld_ < reverseDelay) return;
  standstillHeld_ = 0.f;
  ChangeGear(toReverse ? -1 : 0);
}

void CarController::FixedUpdate() {
  const float dt = Time::deltaTime();
  const float along = signedSpeed();
  speed = std::fabs(along);
  readInputs(dt);
  // With direction at -1 the brake pedal starts the engine as well, since it is the one that
  // drives in automatic reverse.
  if (autoStartEngine && !engineRunning && (throttleInput > 0.05f || (direction < 0 && brakeInput > 0.05f)))
    StartEngine();

  const int gears = std::max(1, totalGears);
  automaticReverse(along, dt);
  // Forward gears shift by speed, in both gearbox modes.
  if (!changingGear && currentGear >= 0) {
    // With a maxspeed of 60 and five gears the tops are 12, 24, 36, 48 and 60. First shifts up
    // above 11.4 and second shifts down below 7.2; the gap keeps the gearbox from flipping back
    // and forth.
    auto top = [&](int g) { return maxspeed * float(g + 1) / float(gears); };
    if (currentGear < gears - 1 && speed > 0.95f * top(currentGear)) ChangeGear(currentGear + 1);
    else if (currentGear > 0 && speed < 0.6f * top(currentGear - 1)) ChangeGear(currentGear - 1);
  }

  // In automatic reverse the pedals swap roles.
  const bool swap = !semiAutomaticGear && direction < 0;
  const float drivePedal = swap ? brakeInput : throttleInput;
  const float brakePedal = std::max(swap ? throttleInput : brakeInput, stopInput);
  updateRevs(dt, drivePedal);
  float motor = 0.f;
  if (engineRunning && !NGear && !changingGear) {
    // Pull falls evenly from 1 in first to kTopGearPull in top: third of five gets 1 - 0.25 * 2 /
    // 4 = 0.875, or 2625 N·m at full throttle by default. Reverse pulls like first, and a single
    // gear avoids the division by zero.
    const float pull = gears > 1 ? 1.f - (1.f - kTopGearPull) * float(std::max(0, currentGear)) / float(gears - 1) : 1.f;
    const bool limited = direction > 0 ? speed >= maxspeed : speed >= maxReverseSpeed;
    if (!limited) motor = engineTorque * drivePedal * pull * float(direction);
  }
  // At 30 km/h with the defaults the limit is 35 - 23 * 0.5 = 23.5 degrees; the clamp holds 12
  // from 60 up.
  const float steerLimit =
      maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) *
                          std::clamp(speed / std::max(1.f, highSpeedSteerAngleAtSpeed), 0.f, 1.f);
  for (auto& r : frontWheels)
    if (WheelCollider* w = r.get()) {
      w->steerAngle = steerInput * steerLimit;
      w->motorTorque = 0.f;
      w->brakeTorque = brakePedal * brakeTorque;
    }
  for (auto& r : rearWheels)
    if (WheelCollider* w = r.get()) {
      w->motorTorque = motor;
      // The stronger brake wins instead of adding: by default a full pedal (5000) and a full hand
      // brake (20000) give 20000.
      w->brakeTorque = std::max(brakePedal * brakeTorque, handbrakeInput * handbrakeTorque);
    }
}

void CarController::describe(TypeBuilder<CarController>& d) {
  d.field("frontWheels", &CarController::frontWheels, "steered wheel colliders");
  d.field("rearWheels", &CarController::rearWheels, "driven wheel colliders, with the hand brake");
  d.field("maxspeed", &CarController::maxspeed, "km/h");
  d.field("maxReverseSpeed", &CarController::maxReverseSpeed, "km/h");
  d.field("engineTorque", &CarController::engineTorque, "N·m per driven wheel, first gear");
  d.field("brakeTorque", &CarController::brakeTorque, "N·m per wheel");
  d.field("handbrakeTorque", &CarController::handbrakeTorque, "N·m per rear wheel");
  d.field("maxSteerAngle", &CarController::maxSteerAngle, "degrees");
  d.field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle, "degrees");
  d.field("highSpeedSteerAngleAtSpeed", &CarController::highSpeedSteerAngleAtSpeed, "km/h");
  d.field("steerSpeed", &CarController::steerSpeed, "full lock per second at a standstill");
  d.field("steerEaseTime", &CarController::steerEaseTime, "s to the full digital steering rate");
  d.field("steerSpeedFalloff", &CarController::steerSpeedFalloff, "km/h at which the steering rate halves");
  d.field("steerCentreSpeed", &CarController::steerCentreSpeed, "lock per second back to the centre");
  d.field("throttleRise", &CarController::throttleRise, "1/s");
  d.field("throttleFall", &CarController::throttleFall, "1/s");
  d.field("brakeRise", &CarController::brakeRise, "1/s");
  d.field("brakeFall", &CarController::brakeFall, "1/s");
  d.field("reverseDelay", &CarController::reverseDelay, "s braking at a standstill before reverse");
  d.field("totalGears", &CarController::totalGears, "forward gears");
  d.field("gearShiftingDelay", &CarController::gearShiftingDelay, "seconds");
  d.field("autoStartEngine", &CarController::autoStartEngine, "the throttle starts a stopped engine");
  d.field("engineRunning", &CarController::engineRunning, "the engine runs (also: start with it on)");
  d.field("semiAutomaticGear", &CarController::semiAutomaticGear, "gears change only when asked; no automatic reverse");
  d.field("canControl", &CarController::canControl, "false: every input reads 0");
  d.field("playerVehicle", &CarController::playerVehicle, "becomes the active player vehicle when enabled");
  d.field("minEngineRPM", &CarController::minEngineRPM, "revs at idle");
  d.field("maxEngineRPM", &CarController::maxEngineRPM, "revs at the top of each gear");
  d.method("StartEngine", &CarController::StartEngine);
  d.method("KillEngine", &CarController::KillEngine);
  d.method("SetMaxSpeed", &CarController::SetMaxSpeed);
  d.method("ChangeGear", &CarController::ChangeGear);
  d.method("SetSemiAutomatic", &CarController::SetSemiAutomatic);
}

}  // namespace cb
