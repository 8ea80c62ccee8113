/*
 * Turns calls on the component into calls on the Bullet body kept in its State. Enabling joins the
 * current PhysicsWorld and disabling leaves it. Velocity and force calls reach the body through
 * live(), so outside a world, or while kinematic, reads give zero and pushes do nothing. Those
 * that change motion also wake the body, while changes of kinematic state or constraints are
 * passed on to the world.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

Rigidbody::Rigidbody() : st_(std::make_unique<State>()) {}

// Leaves a world it is still in before the members go, since State owns the Bullet body the world
// would otherwise keep using.
Rigidbody::~Rigidbody() {
  if (st_->inWorld && st_->world) st_->world->remove(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void Rigidbody::OnDisable() {
  if (st_->world) st_->world->remove(*this);
}

namespace {
// Null when there is no body yet or it is not in the world, so callers need just one test.
btRigidBody* live(const Rigidbody::State& st) { return st.body && st.inWorld ? st.body.get() : nullptr; }
}  // namespace

namespace {
/// A raycast vehicle pushes its body up on its springs after Bullet has
/// integrated the step, so between steps a resting vehicle holds the upward
/// velocity that the next step's gravity takes away again. Report the
/// velocity the body actually moves with.
Vec3 settled(const Rigidbody::State& st, const btRigidBody& b, Vec3 v) {
  // With gravity -9.81 and a step of 0.02, a resting vehicle holds about +0.196 upward; adding
  // -0.196 brings the reading to 0.
  if (st.vehicleInWorld) v += glmv(b.getGravity()) * Time::fixedDeltaTime();
  return v;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (kinematic_) return Vec3(0);
  btRigidBody* b = live(*st_);
  return b ? settled(*st_, *b, glmv(b->getLinearVelocity())) : Vec3(0);
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (btRigidBody* b = live(*st_); b && !kinematic_) {
    // Bullet does not apply the factor here itself: an axis whose factor is 0 must have its part
    // of v dropped by this product.
    b->setLinearVelocity(bt(v) * b->getLinearFactor());
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (kinematic_) return Vec3(0);
  btRigidBody* b = live(*st_);
  return b ? glmv(b->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (btRigidBody* b = live(*st_); b && !kinematic_) {
    b->setAngularVelocity(bt(w) * b->getAngularFactor());
    b->activate(true);
  }
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  btRigidBody* b = live(*st_);
  if (!b || kinematic_) return Vec3(0);
  // Bullet's "local point" is an offset from the centre of mass in world axes, so a subtraction is
  // enough, with no rotation.
  return settled(*st_, *b, glmv(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition())));
}

void Rigidbody::setKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  if (st_->world) st_->world->bodyChanged(*this);
}

void Rigidbody::setConstraints(int bits) {
  constraints_ = bits;
  if (st_->world) st_->world->bodyChanged(*this);
}

namespace {
/// Converts a force of `mode` into what Bullet applies over one step.
btVector3 asForce(const btRigidBody& b, const Vec3& f, ForceMode mode, bool& impulse) {
  // Bullet stores the inverse mass, 0 for a body that cannot be pushed; m is then 0 too, not a
  // division by zero.
  const float m = b.getInvMass() > 0 ? 1.f / b.getInvMass() : 0.f;
  impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Impulse: return bt(f);
    case ForceMode::Acceleration:
    // Bullet divides by mass later, so multiplying here cancels it: 2 on a mass of 1000 becomes
    // 2000 and still yields 2.
    case ForceMode::VelocityChange: return bt(f) * m;
  }
  return bt(f);
}
}  // namespace

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  btRigidBody* b = live(*st_);
  if (!b || kinematic_) return;
  bool impulse = false;
  const btVector3 v = asForce(*b, f, mode, impulse);
  // An impulse changes the velocity at once; a force is accumulated and takes effect over the next
  // step.
  if (impulse)
    b->applyCentralImpulse(v);
  else
    b->applyCentralForce(v);
  b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
  AddForce(transform().rotation() * f, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  btRigidBody* b = live(*st_);
  if (!b || kinematic_) return;
  bool impulse = false;
  const btVector3 v = asForce(*b, f, mode, impulse);
  const btVector3 rel = bt(p) - b->getCenterOfMassPosition();
  if (impulse)
    b->applyImpulse(v, rel);
  else
    b->applyForce(v, rel);
  b->activate(true);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  btRigidBody* b = live(*st_);
  if (!b || kinematic_) return;
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
    b->applyTorqueImpulse(bt(t));
  else
    b->applyTorque(bt(t));
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) { AddTorque(transform().rotation() * t, mode); }

void Rigidbody::describe(TypeBuilder<Rigidbody>& d) {
  d.field("mass", &Rigidbody::mass, "kilograms");
  d.field("drag", &Rigidbody::drag, "fraction of velocity lost per second, 0..1");
  d.field("angularDrag", &Rigidbody::angularDrag, "fraction of spin lost per second, 0..1");
  d.field("useGravity", &Rigidbody::useGravity, "the world's gravity pulls the body");
  d.field("isKinematic", &Rigidbody::kinematic_, "follows its transform, pushed by nothing");
  // 126 is 14 for the positions (2 + 4 + 8) plus 112 for the rotations (16 + 32 + 64).
  d.field("constraints", &Rigidbody::constraints_, "RigidbodyConstraints bits (126 freezes all)");
  d.field("centerOfMass", &Rigidbody::centerOfMass, "in the object's axes, units");
}

}  // namespace cb
