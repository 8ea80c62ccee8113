#pragma once
// A body moved by the physics world. Its shape is the solid colliders on its
// object and below; wheel colliders below it make it a raycast vehicle.
// Kinematic bodies follow their transform and are not pushed by anything
// (the bus stops and penalties hold the bus this way).
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btRigidBody;

namespace cb {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class WheelCollider;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Bits of Rigidbody constraints.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  float mass = 1.f;              ///< kilograms
  float drag = 0.f;              ///< linear damping, fraction of velocity lost per second (0..1)
  float angularDrag = 0.05f;     ///< angular damping, fraction per second (0..1)
  bool useGravity = true;
  Vec3 centerOfMass{0, 0, 0};    ///< in the object's own axes; low for stable vehicles

  Rigidbody();
  ~Rigidbody() override;

  Vec3 velocity() const;                 ///< units/s, world
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;          ///< radians/s, world
  void setAngularVelocity(const Vec3& w);
  /// Velocity of the body at a world point (units/s).
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  bool isKinematic() const { return kinematic_; }
  /// A kinematic body stops at once (velocity 0) and holds where its
  /// transform puts it; back to dynamic it starts at rest.
  void setKinematic(bool k);
  int constraints() const { return constraints_; }
  /// RigidbodyConstraints bits; frozen axes lose their velocity at once.
  void setConstraints(int bits);

  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

  static void describe(TypeBuilder<Rigidbody>& d);

  // Physics internals.
  struct State;
  State& state() { return *st_; }

 private:
  friend class PhysicsWorld;
  bool kinematic_ = false;
  int constraints_ = RigidbodyConstraints::None;
  std::unique_ptr<State> st_;
};

}  // namespace cb
