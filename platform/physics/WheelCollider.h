#pragma once
// One wheel of the Rigidbody above it, simulated as a suspension ray of that
// body's raycast vehicle. Torques are newton-metres at the wheel; the brake
// holds the wheel up to the tyre's grip.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameObject;
class Rigidbody;
class PhysicsWorld;

class WheelCollider : public Component {
 public:
  float radius = 0.5f;                ///< units
  float suspensionDistance = 0.3f;    ///< spring travel below the object, units
  float suspensionStiffness = 40.f;   ///< spring rate per kilogram of the body, N/m/kg
  float suspensionDamping = 4.f;      ///< damper per kilogram of the body, N·s/m/kg
  float frictionSlip = 2.f;           ///< tyre grip: most friction per unit of load
  float rollInfluence = 0.1f;         ///< 0..1; low keeps tall bodies from rolling over
  Ref<GameObject> wheelModel;         ///< mesh placed on the wheel and turned with it each step

  // Driving, set every physics step by whoever drives the wheel.
  float motorTorque = 0.f;   ///< N·m, positive drives forward
  float brakeTorque = 0.f;   ///< N·m, never negative
  float steerAngle = 0.f;    ///< degrees about the body's up axis, positive to the right

  bool isGrounded() const { return grounded_; }
  float rpm() const { return rpm_; }
  /// Spin of the wheel about its axle, degrees (forward rolling counts up).
  float spinAngle() const { return spin_; }
  /// Where the wheel's centre is and how it is turned (steer and spin).
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  static void describe(TypeBuilder<WheelCollider>& d);

 private:
  friend class PhysicsWorld;
  /// The wheel's steer then spin, in the axes of its body.
  Quat turn() const;
  Ref<Rigidbody> body_;
  int index_ = -1;  // in the body's vehicle
  bool grounded_ = false;
  float rpm_ = 0.f;
  float spin_ = 0.f;
  Vec3 centre_{0, 0, 0};
  Quat modelRest_{1, 0, 0, 0};
  bool modelRestTaken_ = false;
};

}  // namespace cb
