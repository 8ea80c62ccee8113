#pragma once
// The wheeled-vehicle controller of the car package: reads the player's
// inputs by control mode, runs the engine and a semi-automatic gearbox, and
// drives the WheelColliders of its body every physics step.
//
// Gearbox: forward gears shift up and down by speed. Automatic (default):
// holding the brake at a standstill for `reverseDelay` engages reverse, where
// the brake pedal drives backwards and the throttle brakes; the throttle held
// at a standstill as long goes back to first. Semi-automatic: reverse is
// chosen only by ChangeGear(-1). Speeds are in kilometres per hour, the
// package's own unit.
//
// How the inputs feel (v = speed in km/h, dt = the physics step):
//  - Digital steering (arrow keys, the < > buttons) eases in: while held the
//    steering moves towards full lock at
//      rate = steerSpeed * (0.35 + 0.65 * min(1, held / steerEaseTime)) / (1 + v / steerSpeedFalloff)
//    lock per second, so a 0.1 s tap at a standstill turns about a tenth of
//    the lock, and at 40 km/h the same hold turns half as far. Let go, it
//    returns to the centre at steerCentreSpeed lock per second.
//  - Analogue steering (game pad, autopilot axis) glides at steerSpeed; the
//    on-screen wheel and tilt are followed as they are.
//  - The wheels' angle at full lock falls linearly from maxSteerAngle at a
//    standstill to highSpeedSteerAngle at highSpeedSteerAngleAtSpeed.
//  - The on-screen pedals ramp: the throttle rises at throttleRise and falls
//    at throttleFall per second, the brake at brakeRise and brakeFall. The
//    keyboard's "Vertical" axis already glides at 3 per second (Input).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class Rigidbody;
class WheelCollider;

class CarController : public Component {
 public:
  // Tuning (scene file).
  std::vector<Ref<WheelCollider>> frontWheels;  ///< steered
  std::vector<Ref<WheelCollider>> rearWheels;   ///< driven, carry the hand brake
  float maxspeed = 60.f;                 ///< km/h; the engine stops pulling above it
  float maxReverseSpeed = 20.f;          ///< km/h
  float engineTorque = 3000.f;           ///< N·m per driven wheel, full throttle in first gear
  float brakeTorque = 5000.f;            ///< N·m per wheel at full brake
  float handbrakeTorque = 20000.f;       ///< N·m per rear wheel at full hand brake
  float maxSteerAngle = 35.f;            ///< degrees at a standstill
  float highSpeedSteerAngle = 12.f;      ///< degrees at highSpeedSteerAngleAtSpeed and above
  float highSpeedSteerAngleAtSpeed = 60.f;  ///< km/h
  float steerSpeed = 2.f;                ///< steering rate at a standstill, full lock per second
  float steerEaseTime = 0.4f;            ///< s: digital steering reaches its full rate after this hold
  float steerSpeedFalloff = 40.f;        ///< km/h at which the steering rate has halved
  float steerCentreSpeed = 2.5f;         ///< lock per second back to the centre when let go
  float throttleRise = 2.f, throttleFall = 4.f;  ///< on-screen throttle pedal ramp, 1/s
  float brakeRise = 4.f, brakeFall = 6.f;        ///< on-screen brake pedal ramp, 1/s
  float reverseDelay = 0.5f;             ///< s the brake is held at a standstill before reverse engages
  int totalGears = 5;                    ///< forward gears
  float gearShiftingDelay = 0.25f;       ///< seconds without drive while shifting
  bool autoStartEngine = true;           ///< the throttle starts a stopped engine
  bool engineRunning = false;            ///< also: start with the engine on
  bool semiAutomaticGear = false;
  bool canControl = true;                ///< false: all inputs read 0
  bool playerVehicle = true;             ///< becomes the active player vehicle when enabled
  float minEngineRPM = 600.f;            ///< revs at idle
  float maxEngineRPM = 2200.f;           ///< revs at the top of each gear

  // State.
  bool NGear = false;        ///< neutral: the engine does not drive the wheels
  int currentGear = 0;       ///< -1 reverse, 0 first, 1 second, ...
  int direction = 1;         ///< 1 forward gears, -1 reverse
  bool changingGear = false;
  float speed = 0.f;         ///< km/h, unsigned
  float throttleInput = 0.f, brakeInput = 0.f, steerInput = 0.f, handbrakeInput = 0.f;
  float stopInput = 0.f;     ///< the stop pedal: brakes either way, never reverses
  float engineRPM = 0.f;     ///< revs now (0 with the engine off); see CarRevs.cpp
  float engineLoad = 0.f;    ///< 0..1: how hard the engine pulls (throttle, none while shifting)

  void StartEngine();
  void KillEngine();
  void SetMaxSpeed(float kmh) { maxspeed = kmh; }
  /// Changes to `gear` (-1 reverse, 0 first, ...) after gearShiftingDelay.
  void ChangeGear(int gear);
  void SetSemiAutomatic(bool on) { semiAutomaticGear = on; }
  /// Inputs for the joystick mode (steer -1..1, the rest 0..1), kept until changed.
  void SetExternalInputs(float steer, float throttle, float brake, float handbrake);
  Rigidbody* rigid() const;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  static void describe(TypeBuilder<CarController>& d);

 private:
  Routine ChangeGearRoutine(int gear);
  void readInputs(float dt);
  void updateRevs(float dt, float drivePedal);
  float signedSpeed() const;  // km/h along the body's forward axis
  void readSteering(float dt);
  void automaticReverse(float along, float dt);

  float extSteer_ = 0, extThrottle_ = 0, extBrake_ = 0, extHandbrake_ = 0;
  RoutineHandle gearRoutine_{};
  int gearTarget_ = 0;
  float digitalSteer_ = 0.f;  // eased steering from keys and buttons
  float digitalHeld_ = 0.f;   // s the current digital steering direction has been held
  float digitalDir_ = 0.f;
  float pedalThrottle_ = 0.f, pedalBrake_ = 0.f, pedalStop_ = 0.f;  // ramped on-screen pedals
  float standstillHeld_ = 0.f;  // s the gearbox has been asked to swap direction at rest
};

}  // namespace cb
