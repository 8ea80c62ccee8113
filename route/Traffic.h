#pragma once
// The city's own traffic and street life: `janta_car` follows a chain of
// waypoints and waits behind cars and the bus; `ai_car` drives on wheel
// torque; `aam_janta` is a pedestrian the bus knocks over; `moveObstacle`
// turns slowly; `LookAtPlayer` keeps facing the bus.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class WheelCollider;
class Rigidbody;
class Transform;

/// Turns wheel meshes about their own x axis, as Transform::Rotate({deg, 0, 0}, true)
/// turns them; the turn is worked out again only when the angle changes (at a
/// steady speed it is the same every frame).
class WheelSpin {
 public:
  void turn(const std::vector<Ref<GameObject>>& wheels, float deg);

 private:
  float deg_ = 0.f;
  Quat turn_{1, 0, 0, 0};  // quatFromEuler({deg_, 0, 0})
};

class janta_car : public Component {
 public:
  std::vector<Ref<GameObject>> wheels;  ///< the four wheel meshes
  Ref<GameObject> waypoint_parent;      ///< its children, in order, are the path
  float speed = 0.f;                    ///< units/s: 12 when going, 0 when stopped
  bool loop = true;                     ///< after the last point start again at point 0
  AudioClipRef horn;

  static constexpr float kGoSpeed = 12.f;       ///< units/s
  static constexpr float kSenseRange = 5.f;     ///< units ahead of the car's centre
  static constexpr float kReachDistance = 5.f;  ///< a point this near (x, z) counts as reached
  static constexpr float kClearWait = 1.f;      ///< seconds of clear road before going again

  void stop_car();
  void go_car();

  void Awake() override;
  void Update() override;
  void prefetchForHook() const override;

  // Read-outs for tests and the debug inspector.
  int point() const { return point_; }
  bool stopped() const { return aiwen_; }
  bool hornSounded() const { return can_horn_; }
  float distance() const { return distance_; }

  static void describe(TypeBuilder<janta_car>& d);

 private:
  void sense();
  void drive(float dt);
  void spinWheels(float dt);

  float distance_ = 0.f;
  int point_ = 0;
  bool aiwen_ = false;
  bool can_horn_ = false;
  std::vector<Ref<GameObject>> waypoint_transform_;
  float mango_ = 0.f;  // seconds the way ahead has been clear
  bool mirrored_ = false;  // the model's wheels roll about the other way (known from its name on waking)
  WheelSpin spin_;
};

class ai_car : public Component {
 public:
  float temp_speed = 200.f;                       ///< motor torque magnitude, N·m
  std::vector<Ref<GameObject>> wheels;            ///< four wheel meshes
  std::vector<Ref<WheelCollider>> wheel_colliders;  ///< four wheels, the first two steer
  float steer = 0.f;                              ///< degrees on the first two wheels

  void Awake() override;
  void Update() override;
  static void describe(TypeBuilder<ai_car>& d);

 private:
  float speed_ = 0.f;
  Ref<Rigidbody> rb_;
  WheelSpin spin_;
};

class aam_janta : public Component {
 public:
  /// Prefab of the knocked-over figure; its child 0 carries a Rigidbody.
  std::string guria = "route/guria";
  Ref<GameObject> guriap;  ///< the figure made when hit
  /// Force per unit of bus speed given to the figure along the pedestrian's facing, N·s/m.
  static constexpr float kPushPerSpeed = 50.f;

  void OnTriggerEnter(class Collider* other) override;
  static void describe(TypeBuilder<aam_janta>& d);
};

class moveObstacle : public Component {
 public:
  float speed = 5.f;  ///< degrees per second about the vertical axis
  void Update() override;
  static void describe(TypeBuilder<moveObstacle>& d);
};

class LookAtPlayer : public Component {
 public:
  void Update() override;
  static void describe(TypeBuilder<LookAtPlayer>& d);
};

}  // namespace cb
