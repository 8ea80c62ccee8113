#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/Physics.h"

namespace cb {
namespace {

constexpr float kPoseEpsilon = 1e-5f;
/// How far an "unlimited" query reaches, units.
constexpr float kFarthest = 100000.f;
/// A contact point counts as touching at this separation or closer, units.
constexpr float kTouching = 0.f;

uint64_t key(const Object& o) { return (uint64_t(o.id().index) << 32) | o.id().gen; }

struct Pose {
  Vec3 pos;
  Quat rot;
};

Pose worldPose(const GameObject& g) { return {g.transform().position(), g.transform().rotation()}; }

btTransform toBt(const Pose& p) { return btTransform(bt(p.rot), bt(p.pos)); }

/// Where a collider's shape sits in the world: its object's pose moved to the
/// (scaled) centre.
btTransform colliderFrame(const Collider& c, const Vec3& scale) {
  btTransform t = toBt(worldPose(c.gameObject()));
  t.setOrigin(t * bt(c.center * scale));
  return t;
}

/// A body's Bullet frame: its object's pose moved to the centre of mass.
btTransform bodyFrame(const Pose& p, const Rigidbody& b) {
  return toBt(p) * btTransform(btQuaternion::getIdentity(), bt(b.centerOfMass));
}

bool samePose(const Vec3& a, const Quat& ar, const Vec3& b, const Quat& br) {
  return glm::length(a - b) < kPoseEpsilon && std::fabs(std::fabs(glm::dot(ar, br)) - 1.f) < kPoseEpsilon;
}

/// The collider behind a collision object and, for a body, the child shape.
Collider* colliderOf(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  const btCollisionShape* s = o->getCollisionShape();
  if (s && s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    if (c->getNumChildShapes() == 0) return nullptr;
    if (childIndex < 0 || childIndex >= c->getNumChildShapes()) childIndex = 0;
    return dynamic_cast<Collider*>(ownerOf(*c->getChildShape(childIndex)));
  }
  return s ? dynamic_cast<Collider*>(ownerOf(*s)) : nullptr;
}

bool layerOk(const Collider* c, int mask) {
  const int layer = c->gameObject().layer;
  return mask == -1 || (layer >= 0 && layer < 32 && (mask & (1 << layer)));
}

/// What ray and sphere casts may hit: solid colliders on the asked layers.
bool queryHits(const Collider* c, int mask) { return c && !c->isTrigger && layerOk(c, mask); }

/// Casts collide with everything solid and with characters.
template <class Callback>
void asQuery(Callback& cb) {
  cb.m_collisionFilterGroup = group::kQuery;
  cb.m_collisionFilterMask = group::kBodies | group::kStatic | group::kCharacters;
}

/// Skips pairs of two objects that never move (scenery and zones).
struct MovingPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    return (a->getUserIndex3() & kMovingFlag) || (b->getUserIndex3() & kMovingFlag);
  }
};

struct ClosestSolidRay : btCollisionWorld::RayResultCallback {
  int layerMask;
  Collider* collider = nullptr;
  btVector3 normal, point;
  btVector3 from, to;
  ClosestSolidRay(const btVector3& f, const btVector3& t, int mask) : layerMask(mask), from(f), to(t) {
    asQuery(*this);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!queryHits(c, layerMask)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point.setInterpolate3(from, to, r.m_hitFraction);
    return r.m_hitFraction;
  }
};

struct ClosestSolidSweep : btCollisionWorld::ConvexResultCallback {
  int layerMask;
  Collider* collider = nullptr;
  btVector3 normal, point;
  explicit ClosestSolidSweep(int mask) : layerMask(mask) { asQuery(*this); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    Collider* c = colliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!queryHits(c, layerMask)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

struct RayNotSelf : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  RayNotSelf(const btVector3& f, const btVector3& t, const btCollisionObject* s)
      : ClosestRayResultCallback(f, t), self(s) {
    m_collisionFilterGroup = group::kQuery;
    m_collisionFilterMask = group::kBodies | group::kStatic;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (!r.m_collisionObject->hasContactResponse()) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct TriggerPair {
  Ref<Collider> a, b;  // a is a trigger
};

struct ContactInfo {
  Ref<Collider> a, b;
  Vec3 point, normalOnB;
};

/// How far a cast of `maxDistance` reaches, units.
float reachOf(float maxDistance) { return std::isfinite(maxDistance) ? std::min(maxDistance, kFarthest) : kFarthest; }

/// Fills `hit` (when asked) from a cast's closest result over `reach`.
template <class Callback>
bool report(const Callback& cb, float reach, RaycastHit* hit) {
  if (!cb.collider) return false;
  if (hit) {
    hit->collider = cb.collider;
    hit->rigidbody = cb.collider->attachedRigidbody();
    hit->point = glmv(cb.point);
    hit->normal = glm::normalize(glmv(cb.normal));
    hit->distance = cb.m_closestHitFraction * reach;
  }
  return true;
}

/// The objects told about a collider's contacts: its own and, when the body
/// it rides on sits on another object, the body's.
std::array<Ref<GameObject>, 2> receiversOf(Collider& c) {
  Ref<GameObject> own(&c.gameObject());
  Rigidbody* body = c.attachedRigidbody();
  return {own, Ref<GameObject>(body && &body->gameObject() != own.get() ? &body->gameObject() : nullptr)};
}

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  RayNotSelf cb(from, to, self_);
  world_.rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld;
  result.m_hitNormalInWorld.normalize();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btGhostPairCallback ghostPairs;  // kept for the world's lifetime (character sweeps)
  MovingPairFilter filter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<Ref<Collider>> standalone;  // scenery and triggers with their own object
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<Ref<CharacterController>> characters;
  std::map<std::pair<uint64_t, uint64_t>, TriggerPair> triggers;
  std::set<std::pair<uint64_t, uint64_t>> contacts;
  /// Bullet holds every pose and shape as of now: queries need no sync until
  /// the next phase of the frame (or a change to the world's contents).
  bool querySynced = false;
  int syncs = 0;

  Impl() {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    world->setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Anything still in the world leaves it before the world goes (Bullet
  // aborts when a world dies with actions in it).
  btDiscreteDynamicsWorld& w = *impl_->world;
  for (auto& r : impl_->bodies)
    if (Rigidbody* b = r.get()) remove(*b);
  for (auto& r : impl_->characters)
    if (CharacterController* c = r.get()) remove(static_cast<Collider&>(*c));
  for (auto& r : impl_->standalone)
    if (Collider* c = r.get()) remove(*c);
  for (int i = w.getNumCollisionObjects() - 1; i >= 0; --i) w.removeCollisionObject(w.getCollisionObjectArray()[i]);
}

PhysicsWorld* PhysicsWorld::current() {
  Engine* e = Engine::tryGet();
  return e ? e->system<PhysicsWorld>() : nullptr;
}

// --- colliders ---------------------------------------------------------------

namespace {
/// The nearest Rigidbody at or above `g` if it is in the world.
Rigidbody* liveBodyAbove(const GameObject& g) {
  Rigidbody* rb = g.GetComponentInParent<Rigidbody>();
  return rb && rb->state().inWorld ? rb : nullptr;
}

/// Takes a body's vehicle out of the world; it stays built.
void parkVehicle(Rigidbody::State& st, btDynamicsWorld& world) {
  if (st.vehicle && st.vehicleInWorld) world.removeAction(st.vehicle.get());
  st.vehicleInWorld = false;
}

/// Takes a body's vehicle out of the world and drops it with its wheel rays.
void dropVehicle(Rigidbody::State& st, btDynamicsWorld& world) {
  parkVehicle(st, world);
  st.vehicle.reset();
  st.raycaster.reset();
}
}  // namespace

void PhysicsWorld::add(Collider& c) {
  if (c.registered_) return;
  impl_->querySynced = false;
  c.registered_ = true;
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    add(*cc);
    return;
  }
  Rigidbody* rb = liveBodyAbove(c.gameObject());
  c.body_ = rb;
  if (rb && !c.isTrigger) {
    rb->st_->shapeDirty = true;
    return;
  }
  const Vec3 scale = c.gameObject().transform().lossyScale();
  c.shape_ = c.makeShape(scale);
  c.builtKey_ = c.shapeKey();
  tagWith(*c.shape_, c);
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape_.get());
  obj->setWorldTransform(colliderFrame(c, scale));
  tagWith(*obj, c);
  obj->setUserIndex3(0);  // Bullet's default (-1) would read as "moving"
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb) {
      flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      obj->setUserIndex3(kMovingFlag);
      obj->setActivationState(DISABLE_DEACTIVATION);
    }
  }
  obj->setCollisionFlags(flags);
  using namespace group;
  if (c.isTrigger)
    impl_->world->addCollisionObject(obj.get(), kTriggers, kBodies | kStatic | kTriggers | kCharacters);
  else
    impl_->world->addCollisionObject(obj.get(), kStatic, kBodies | kTriggers | kCharacters | kQuery);
  c.object_ = std::move(obj);
  impl_->standalone.emplace_back(&c);
}

void PhysicsWorld::remove(Collider& c) {
  if (!c.registered_) return;
  impl_->querySynced = false;
  c.registered_ = false;
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    remove(*cc);
    return;
  }
  if (c.object_) {
    impl_->world->removeCollisionObject(c.object_.get());
    c.object_.reset();
    c.shape_.reset();
    std::erase_if(impl_->standalone, [&](const Ref<Collider>& r) { return r.get() == &c || !r; });
  } else if (Rigidbody* rb = c.body_.get()) {
    rb->st_->shapeDirty = true;
  }
  c.body_.reset();
}

// --- bodies --------------------------------------------------------------------

void PhysicsWorld::add(Rigidbody& b) {
  auto& st = *b.st_;
  if (st.inWorld) return;
  impl_->querySynced = false;
  st.world = this;
  if (!st.body) {
    st.compound = std::make_unique<btCompoundShape>();
    tagWith(*st.compound, b);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, st.compound.get(), st.inertia);
    st.body = std::make_unique<btRigidBody>(info);
    tagWith(*st.body, b);
    st.body->setUserIndex3(kMovingFlag);
  }
  st.inWorld = true;
  st.shapeDirty = true;
  impl_->bodies.emplace_back(&b);
  // Solid colliders below that were scenery until now belong to this body.
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
    if (!c->registered_ || dynamic_cast<CharacterController*>(c)) continue;
    if (liveBodyAbove(c->gameObject()) != &b) continue;
    if (c->object_ || c->isTrigger) {
      remove(*c);
      add(*c);
    }
  }
  for (WheelCollider* w : b.gameObject().GetComponentsInChildren<WheelCollider>())
    if (w->isActiveAndEnabled()) add(*w);
}

void PhysicsWorld::remove(Rigidbody& b) {
  auto& st = *b.st_;
  if (!st.inWorld) return;
  impl_->querySynced = false;
  dropVehicle(st, *impl_->world);
  impl_->world->removeRigidBody(st.body.get());
  st.inWorld = false;
  std::erase_if(impl_->bodies, [&](const Ref<Rigidbody>& r) { return r.get() == &b || !r; });
  // Its colliders stay in the scene (as scenery, or riding a body further up)
  // until this body comes back.
  std::vector<Ref<Collider>> orphans;
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->registered_ && c->body_.get() == &b) orphans.emplace_back(c);
  for (auto& r : orphans) {
    if (Collider* c = r.get()) {
      remove(*c);
      add(*c);
    }
  }
  for (auto& w : st.wheels)
    if (w) {
      w->index_ = -1;
      w->body_.reset();
    }
  st.wheels.clear();
}

namespace {
int collisionMaskForBody() {
  using namespace group;
  return kBodies | kStatic | kTriggers | kCharacters | kQuery;
}
}  // namespace

void PhysicsWorld::bodyChanged(Rigidbody& b) {
  auto& st = *b.st_;
  if (!st.body) return;
  impl_->querySynced = false;
  btRigidBody& body = *st.body;
  const bool wasIn = st.inWorld;
  if (wasIn) {
    parkVehicle(st, *impl_->world);
    impl_->world->removeRigidBody(&body);
  }
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic_) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    body.setMassProps(b.mass, st.inertia);
  }
  body.setActivationState(DISABLE_DEACTIVATION);
  body.setDamping(std::clamp(b.drag, 0.f, 1.f), std::clamp(b.angularDrag, 0.f, 1.f));
  const int k = b.constraints_;
  using namespace RigidbodyConstraints;
  const btVector3 lin(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1);
  const btVector3 ang(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1);
  body.setLinearFactor(lin);
  body.setAngularFactor(ang);
  body.setLinearVelocity(body.getLinearVelocity() * lin);
  body.setAngularVelocity(body.getAngularVelocity() * ang);
  if (wasIn) {
    impl_->world->addRigidBody(&body, group::kBodies, collisionMaskForBody());
    // addRigidBody sets the world's gravity; a body without gravity keeps none.
    body.setGravity(b.useGravity ? impl_->world->getGravity() : btVector3(0, 0, 0));
    if (st.vehicle && !b.kinematic_) {
      impl_->world->addAction(st.vehicle.get());
      st.vehicleInWorld = true;
    }
  }
}

namespace {

void rebuildShape(Rigidbody& b) {
  auto& st = b.state();
  auto compound = std::make_unique<btCompoundShape>();
  tagWith(*compound, b);
  const Pose bp = worldPose(b.gameObject());
  const btTransform frame = bodyFrame(bp, b);
  const btTransform inv = frame.inverse();
  st.parts.clear();
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
    if (c->isTrigger || !c->isActiveAndEnabled() || dynamic_cast<CharacterController*>(c)) continue;
    if (c->attachedRigidbody() != &b) continue;
    const Vec3 scale = c->gameObject().transform().lossyScale();
    auto shape = c->makeShape(scale);
    PhysicsWorld::recordShapeKey(*c);
    st.parts.emplace_back(c);
    tagWith(*shape, *c);
    compound->addChildShape(inv * colliderFrame(*c, scale), shape.get());
    PhysicsWorld::adoptShape(*c, std::move(shape));
  }
  btVector3 inertia(1, 1, 1);
  if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(std::max(b.mass, 1e-3f), inertia);
  else inertia *= std::max(b.mass, 1e-3f);
  st.inertia = inertia;
  st.body->setCollisionShape(compound.get());
  st.compound = std::move(compound);
  st.body->setWorldTransform(frame);
  st.body->setInterpolationWorldTransform(frame);
  st.lastPos = bp.pos;
  st.lastRot = bp.rot;
  st.shapeDirty = false;
  st.wheelsDirty = true;  // wheel mounts are measured in the body frame
}

}  // namespace

void PhysicsWorld::adoptShape(Collider& c, std::unique_ptr<btCollisionShape> s) { c.shape_ = std::move(s); }

void PhysicsWorld::recordShapeKey(Collider& c) { c.builtKey_ = c.shapeKey(); }

// --- wheels ----------------------------------------------------------------------

void PhysicsWorld::add(WheelCollider& w) {
  impl_->querySynced = false;
  Rigidbody* rb = liveBodyAbove(w.gameObject());
  if (!rb) return;  // a wheel with no body under way does nothing
  auto& wheels = rb->st_->wheels;
  if (std::find(wheels.begin(), wheels.end(), Ref<WheelCollider>(&w)) == wheels.end()) wheels.emplace_back(&w);
  w.body_ = rb;
  rb->st_->wheelsDirty = true;
}

void PhysicsWorld::remove(WheelCollider& w) {
  impl_->querySynced = false;
  if (Rigidbody* rb = w.body_.get()) {
    std::erase_if(rb->st_->wheels, [&](const Ref<WheelCollider>& r) { return r.get() == &w || !r; });
    rb->st_->wheelsDirty = true;
  }
  w.body_.reset();
  w.index_ = -1;
  w.grounded_ = false;
}

namespace {

void rebuildVehicle(Rigidbody& b, btDiscreteDynamicsWorld& world) {
  auto& st = b.state();
  st.wheelsDirty = false;
  dropVehicle(st, world);
  std::erase_if(st.wheels, [](const Ref<WheelCollider>& r) { return !r; });
  if (st.wheels.empty()) return;
  st.raycaster = std::make_unique<WheelRaycaster>(world, st.body.get());
  st.vehicle = std::make_unique<btRaycastVehicle>(st.tuning, st.body.get(), st.raycaster.get());
  // Right, up, forward = x, y, z. Bullet drives along up x axle, so the axle
  // points left for +z to be forward (and positive steering to turn right).
  st.vehicle->setCoordinateSystem(0, 1, 2);
  const btTransform inv = st.body->getWorldTransform().inverse();
  for (size_t i = 0; i < st.wheels.size(); ++i) {
    WheelCollider& w = *st.wheels[i];
    const btVector3 mount = inv * bt(w.transform().position());
    btWheelInfo& wi = st.vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionDistance,
                                           w.radius, st.tuning, false);
    wi.m_suspensionStiffness = w.suspensionStiffness;
    wi.m_wheelsDampingCompression = w.suspensionDamping;
    wi.m_wheelsDampingRelaxation = w.suspensionDamping * 0.8f;
    wi.m_frictionSlip = w.frictionSlip;
    wi.m_rollInfluence = w.rollInfluence;
    wi.m_maxSuspensionTravelCm = w.suspensionDistance * 100.f;
    wi.m_maxSuspensionForce = 1e9f;  // Bullet's default (6 kN) cannot carry a bus
    PhysicsWorld::setWheelIndex(w, static_cast<int>(i));
  }
  if (!b.isKinematic()) {
    world.addAction(st.vehicle.get());
    st.vehicleInWorld = true;
  }
}

}  // namespace

void PhysicsWorld::setWheelIndex(WheelCollider& w, int i) { w.index_ = i; }

// --- characters ------------------------------------------------------------------

void PhysicsWorld::add(CharacterController& c) {
  impl_->querySynced = false;
  auto& st = *c.st_;
  st.world = this;
  c.shape_ = c.makeShape(c.gameObject().transform().lossyScale());
  tagWith(*c.shape_, c);
  st.ghost = std::make_unique<btPairCachingGhostObject>();
  st.ghost->setCollisionShape(c.shape_.get());
  st.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  tagWith(*st.ghost, c);
  st.ghost->setUserIndex3(kMovingFlag);
  const Vec3 pos = c.transform().position() + c.center;
  st.controller = std::make_unique<btKinematicCharacterController>(
      st.ghost.get(), static_cast<btConvexShape*>(c.shape_.get()), c.stepOffset, btVector3(0, 1, 0));
  // The controller turns its ghost to its up axis on construction, laying an
  // upright capsule on its side: stand it up again.
  st.ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
  st.controller->setGravity(impl_->world->getGravity());
  using namespace group;
  impl_->world->addCollisionObject(st.ghost.get(), kCharacters, kBodies | kStatic | kTriggers | kCharacters | kQuery);
  impl_->world->addAction(st.controller.get());
  st.lastPos = c.transform().position();
  impl_->characters.emplace_back(&c);
}

void PhysicsWorld::remove(CharacterController& c) {
  impl_->querySynced = false;
  auto& st = *c.st_;
  if (!st.ghost) return;
  impl_->world->removeAction(st.controller.get());
  impl_->world->removeCollisionObject(st.ghost.get());
  st.controller.reset();
  st.ghost.reset();
  c.shape_.reset();
  std::erase_if(impl_->characters, [&](const Ref<CharacterController>& r) { return r.get() == &c || !r; });
}

// --- stepping --------------------------------------------------------------------

void PhysicsWorld::refreshShapes() {
  // A collider whose fields changed since its shape was made (a size set
  // right after AddComponent, a zone turned into a trigger) is made again:
  // a body part by rebuilding the body's compound, anything else by leaving
  // and re-entering the world.
  Impl& m = *impl_;
  std::vector<Ref<Collider>> again;
  std::erase_if(m.standalone, [](const Ref<Collider>& r) { return !r; });
  for (auto& r : m.standalone)
    if (r->shapeKey() != r->builtKey_) again.push_back(r);
  for (auto& r : m.bodies) {
    if (!r) continue;
    auto& st = *r->st_;
    if (st.shapeDirty)
      // Joined the body as a solid part and was made a trigger before the
      // compound was built: it needs its own trigger object.
      for (Collider* c : r->gameObject().GetComponentsInChildren<Collider>())
        if (c->registered_ && c->isTrigger && !c->object_ && c->body_.get() == r.get() &&
            !dynamic_cast<CharacterController*>(c))
          again.emplace_back(c);
    for (auto& pr : st.parts) {
      Collider* c = pr.get();
      if (!c || !c->registered_ || c->body_.get() != r.get()) continue;
      const Collider::ShapeKey k = c->shapeKey();
      if (k == c->builtKey_) continue;
      if (k[0] != c->builtKey_[0]) again.push_back(pr);  // became a trigger: leaves the compound
      else st.shapeDirty = true;
    }
  }
  for (auto& r : again)
    if (Collider* c = r.get()) {
      remove(*c);
      add(*c);
    }
}

void PhysicsWorld::syncForQuery() {
  if (!impl_->querySynced) sync();
}

int PhysicsWorld::syncCount() const { return impl_->syncs; }

void PhysicsWorld::afterUpdate() { impl_->querySynced = false; }

void PhysicsWorld::endFrame() { impl_->querySynced = false; }

void PhysicsWorld::sync() {
  Impl& m = *impl_;
  btDiscreteDynamicsWorld& w = *m.world;
  refreshShapes();
  ++m.syncs;
  for (auto& r : m.standalone) {
    Collider& c = *r;
    const btTransform t = colliderFrame(c, c.gameObject().transform().lossyScale());
    const btTransform& cur = c.object_->getWorldTransform();
    if (samePose(glmv(t.getOrigin()), glmq(t.getRotation()), glmv(cur.getOrigin()), glmq(cur.getRotation())))
      continue;
    c.object_->setWorldTransform(t);
    w.updateSingleAabb(c.object_.get());
  }
  std::erase_if(m.bodies, [](const Ref<Rigidbody>& r) { return !r; });
  for (auto& r : m.bodies) {
    Rigidbody& b = *r;
    auto& st = *b.st_;
    if (st.shapeDirty) {
      rebuildShape(b);
      bodyChanged(b);
    }
    if (st.wheelsDirty) rebuildVehicle(b, w);
    const Pose p = worldPose(b.gameObject());
    if (b.kinematic_ || !samePose(p.pos, p.rot, st.lastPos, st.lastRot)) {
      const btTransform t = bodyFrame(p, b);
      st.body->setWorldTransform(t);
      st.body->setInterpolationWorldTransform(t);
      w.updateSingleAabb(st.body.get());
      st.lastPos = p.pos;
      st.lastRot = p.rot;
    }
  }
  std::erase_if(m.characters, [](const Ref<CharacterController>& r) { return !r; });
  for (auto& r : m.characters) {
    CharacterController& c = *r;
    const Vec3 pos = c.transform().position();
    if (glm::length(pos - c.st_->lastPos) > kPoseEpsilon) {
      c.st_->controller->warp(bt(pos + c.center));
      c.st_->lastPos = pos;
    }
  }
  m.querySynced = true;
}

namespace {

float wheelForward(const btRigidBody& body, const btWheelInfo& wi, float steerDeg) {
  const btVector3 rel = wi.m_raycastInfo.m_hardPointWS - body.getCenterOfMassPosition();
  const btVector3 v = body.getVelocityInLocalPoint(rel);
  const float s = steerDeg * kDeg2Rad;
  const btVector3 fwd = body.getWorldTransform().getBasis() * btVector3(std::sin(s), 0, std::cos(s));
  return v.dot(fwd);
}

}  // namespace

void PhysicsWorld::fixedStep(float dt) {
  Impl& m = *impl_;
  sync();
  // Wheel torques become Bullet's engine force (N) and brake impulse cap (N·s
  // per step); a brake stronger than the motor wins and holds the wheel.
  for (auto& r : m.bodies) {
    auto& st = *r->st_;
    if (!st.vehicle) continue;
    for (auto& wr : st.wheels) {
      WheelCollider* w = wr.get();
      if (!w || w->index_ < 0) continue;
      const float r0 = std::max(w->radius, 0.01f);
      const float drive = w->motorTorque / r0;
      const float brake = std::max(0.f, w->brakeTorque) / r0;
      if (brake >= std::fabs(drive)) {
        st.vehicle->applyEngineForce(0, w->index_);
        st.vehicle->setBrake((brake - std::fabs(drive)) * dt, w->index_);
      } else {
        st.vehicle->applyEngineForce(drive > 0 ? drive - brake : drive + brake, w->index_);
        st.vehicle->setBrake(0, w->index_);
      }
      st.vehicle->setSteeringValue(w->steerAngle * kDeg2Rad, w->index_);
    }
  }
  m.world->stepSimulation(dt, 0, dt);

  for (auto& r : m.bodies) {
    Rigidbody& b = *r;
    auto& st = *b.st_;
    if (!b.kinematic_) {
      const btTransform t =
          st.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), bt(-b.centerOfMass));
      Transform& tr = b.transform();
      tr.setPosition(glmv(t.getOrigin()));
      tr.setRotation(glmq(t.getRotation()));
      st.lastPos = tr.position();
      st.lastRot = tr.rotation();
    }
    if (!st.vehicle) continue;
    const Quat bodyRot = b.transform().rotation();
    for (auto& wr : st.wheels) {
      WheelCollider* w = wr.get();
      if (!w || w->index_ < 0) continue;
      // Read the contact before updating the transform, which clears it.
      w->grounded_ = !b.kinematic_ && st.vehicle->getWheelInfo(w->index_).m_raycastInfo.m_isInContact;
      st.vehicle->updateWheelTransform(w->index_, false);
      const btWheelInfo& wi = st.vehicle->getWheelInfo(w->index_);
      w->centre_ = glmv(wi.m_worldTransform.getOrigin());
      const float circumference = 2.f * glm::pi<float>() * std::max(w->radius, 0.01f);
      if (b.kinematic_)
        w->rpm_ = 0;
      else if (w->grounded_)
        w->rpm_ = wheelForward(*st.body, wi, w->steerAngle) / circumference * 60.f;
      else
        w->rpm_ *= 0.99f;  // a wheel in the air slowly runs down
      w->spin_ = std::fmod(w->spin_ + w->rpm_ / 60.f * 360.f * dt + 360.f, 360.f);
      if (GameObject* model = w->wheelModel.get()) {
        if (!w->modelRestTaken_) {
          w->modelRest_ = model->transform().localRotation;
          w->modelRestTaken_ = true;
        }
        model->transform().setPosition(w->centre_);
        model->transform().setRotation(bodyRot * w->turn() * w->modelRest_);
      }
    }
  }
  for (auto& r : m.characters) {
    CharacterController& c = *r;
    const Vec3 pos = glmv(c.st_->ghost->getWorldTransform().getOrigin()) - c.center;
    c.transform().setPosition(pos);
    c.st_->lastPos = c.transform().position();
  }
  dispatchContacts();
  // The callbacks may move anything: the next query syncs again.
  m.querySynced = false;
}

// --- contacts ----------------------------------------------------------------------

void PhysicsWorld::dispatchContacts() {
  Impl& m = *impl_;
  std::map<std::pair<uint64_t, uint64_t>, TriggerPair> nowTriggers;
  std::map<std::pair<uint64_t, uint64_t>, ContactInfo> nowContacts;
  const int n = m.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
    const btManifoldPoint* touching = nullptr;
    for (int p = 0; p < mf->getNumContacts(); ++p)
      if (mf->getContactPoint(p).getDistance() <= kTouching) {
        touching = &mf->getContactPoint(p);
        break;
      }
    if (!touching) continue;
    Collider* ca = colliderOf(mf->getBody0(), touching->m_index0);
    Collider* cb = colliderOf(mf->getBody1(), touching->m_index1);
    if (!ca || !cb || ca == cb) continue;
    Rigidbody* ra = ca->attachedRigidbody();
    Rigidbody* rb = cb->attachedRigidbody();
    if (ra && ra == rb) continue;  // parts of one body do not meet each other
    const uint64_t ka = key(*ca), kb = key(*cb);
    const std::pair<uint64_t, uint64_t> k{std::min(ka, kb), std::max(ka, kb)};
    if (ca->isTrigger || cb->isTrigger) {
      if (!ca->isTrigger) std::swap(ca, cb);
      nowTriggers[k] = {ca, cb};
    } else {
      const bool dynamic = (ra && !ra->isKinematic()) || (rb && !rb->isKinematic());
      if (!dynamic) continue;
      nowContacts[k] = {ca, cb, glmv(touching->getPositionWorldOnB()), glmv(touching->m_normalWorldOnB)};
    }
  }

  // Swap in this step's sets first: receivers may change the world.
  auto before = std::move(m.triggers);
  m.triggers = nowTriggers;
  std::set<std::pair<uint64_t, uint64_t>> contactKeys;
  for (auto& [k, t] : nowContacts) contactKeys.insert(k);
  auto contactsBefore = std::move(m.contacts);
  m.contacts = contactKeys;

  enum class Kind { Enter, Stay, Exit };
  auto deliver = [](Kind kind, const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* s = self.get();
    Collider* o = other.get();
    if (!s || !o) return;
    for (const Ref<GameObject>& g : receiversOf(*s)) {
      GameObject* obj = g.get();
      Collider* oc = other.get();
      if (!obj || !oc) continue;
      if (kind == Kind::Enter) obj->dispatchTriggerEnter(oc);
      else if (kind == Kind::Stay) obj->dispatchTriggerStay(oc);
      else obj->dispatchTriggerExit(oc);
    }
  };
  for (auto& [k, t] : before)
    if (!nowTriggers.count(k)) {
      deliver(Kind::Exit, t.a, t.b);
      deliver(Kind::Exit, t.b, t.a);
    }
  for (auto& [k, t] : nowTriggers) {
    const Kind kind = before.count(k) ? Kind::Stay : Kind::Enter;
    deliver(kind, t.a, t.b);
    deliver(kind, t.b, t.a);
  }
  for (auto& [k, t] : nowContacts) {
    if (contactsBefore.count(k)) continue;
    auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other, Vec3 normal) {
      Collider* s = self.get();
      Collider* o = other.get();
      if (!s || !o) return;
      Collision c;
      c.collider = o;
      c.gameObject = &o->gameObject();
      c.rigidbody = o->attachedRigidbody();
      c.point = t.point;
      c.normal = normal;
      const Vec3 vo = c.rigidbody ? c.rigidbody->GetPointVelocity(t.point) : Vec3(0);
      const Vec3 vs = s->attachedRigidbody() ? s->attachedRigidbody()->GetPointVelocity(t.point) : Vec3(0);
      c.relativeVelocity = vo - vs;
      const auto [own, bodyObj] = receiversOf(*s);
      if (GameObject* g = own.get()) g->dispatchCollisionEnter(c);
      if (GameObject* g = bodyObj.get(); g && other.get()) g->dispatchCollisionEnter(c);
    };
    // Bullet's normal points from B towards A.
    send(t.a, t.b, t.normalOnB);
    send(t.b, t.a, -t.normalOnB);
  }
}

void PhysicsWorld::sceneUnloading() {
  // The old scene's overlaps end with it: no exits reach the new scene.
  impl_->triggers.clear();
  impl_->contacts.clear();
}

void PhysicsWorld::sceneLoaded() {
  impl_->querySynced = false;
  impl_->triggers.clear();
  impl_->contacts.clear();
}

// --- queries -----------------------------------------------------------------------

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit* hit) {
  const float len = glm::length(dir);
  if (len <= 0.f || !(maxDistance > 0.f)) return false;
  syncForQuery();
  const float reach = reachOf(maxDistance);
  const btVector3 from = bt(origin), to = bt(origin + dir / len * reach);
  ClosestSolidRay cb(from, to, layerMask);
  impl_->world->rayTest(from, to, cb);
  return report(cb, reach, hit);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, int layerMask,
                              RaycastHit* hit) {
  const float len = glm::length(dir);
  if (len <= 0.f || !(maxDistance > 0.f) || !(radius > 0.f)) return false;
  syncForQuery();
  const float reach = reachOf(maxDistance);
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir / len * reach));
  ClosestSolidSweep cb(layerMask);
  impl_->world->convexSweepTest(&sphere, from, to, cb);
  return report(cb, reach, hit);
}

Vec3 PhysicsWorld::gravity() const { return glmv(impl_->world->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world->setGravity(bt(g));
  for (auto& r : impl_->bodies)
    if (r && r->useGravity) r->st_->body->setGravity(bt(g));
  for (auto& r : impl_->characters)
    if (r) r->st_->controller->setGravity(bt(g));
}

}  // namespace cb
