/*
 * Copies the engine's active colliders, bodies and wheels into a plain Bullet world and times that
 * world on recorded motion. The constructor builds the copy, record() appends one frame of poses,
 * velocities and wheel inputs, and replay() feeds the frames back and measures the steps. Frames
 * match movers_ and driven_ by index, so the order of those lists must stay as built. Driven
 * bodies are put back into the recorded state before each step, so differences between the two
 * simulations do not add up.
 */
#include "bench/bare_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/StillTree.h"

namespace bench {

namespace {

// The engine's collision groups and its "moving" / "dynamic" marks.
constexpr int kBodies = 1, kStatic = 2, kTriggers = 4, kCharacters = 8, kQuery = 16;
// Kept in each object's user index 3, where Filter reads them: 0 for still objects, 1 for
// kinematic bodies and riding triggers, 3 for bodies moved by physics.
constexpr int kMoving = 1, kDynamic = 2;

btVector3 bt(const cb::Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const cb::Quat& q) { return {q.x, q.y, q.z, q.w}; }

btTransform poseOf(const cb::Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// Bullet places a body's origin at its centre of mass, so the pose is shifted by centerOfMass
// along the object's own axes. An unrotated body at (10, 2, 0) with centre (0, -0.5, 0) gets the
// origin (10, 1.5, 0).
btTransform bodyFrame(const cb::Rigidbody& rb) {
  return poseOf(rb.transform()) * btTransform(btQuaternion::getIdentity(), bt(rb.centerOfMass));
}

btTransform colliderFrame(const cb::Collider& c) {
  btTransform t = poseOf(c.transform());
  // A btTransform carries no scale, so the centre is scaled before the pose is applied: centre (1,
  // 0, 0) at scale 2 lies 2 units along the local x axis.
  t.setOrigin(t * bt(c.center() * c.transform().lossyScale()));
  return t;
}

// Builds the scale into the shape's dimensions, using absolute values so a mirrored object keeps
// positive sizes. The 0.001 floor does the same for flat or zero-sized colliders. Collider types
// not handled here give null, and callers skip them.
std::unique_ptr<btCollisionShape> shapeOf(const cb::Collider& c) {
  const cb::Vec3 s = glm::abs(c.transform().lossyScale());
  if (auto* b = dynamic_cast<const cb::BoxCollider*>(&c))
    return std::make_unique<btBoxShape>(bt(glm::max(glm::abs(b->size() * s) * 0.5f, cb::Vec3(0.001f))));
  if (auto* sp = dynamic_cast<const cb::SphereCollider*>(&c))
    return std::make_unique<btSphereShape>(std::max(0.001f, sp->radius() * std::max({s.x, s.y, s.z})));
  if (auto* cp = dynamic_cast<const cb::CapsuleCollider*>(&c)) {
    // Bullet's capsule height leaves out the two round caps: radius 0.5 and height 2 become (0.5,
    // 1). A height below twice the radius is raised to it, which leaves a sphere.
    const float r = std::max(0.001f, cp->radius() * std::max(s.x, s.z));
    const float h = std::max(2 * r, cp->height() * s.y);
    return std::make_unique<btCapsuleShape>(r, h - 2 * r);
  }
  return nullptr;
}

}  // namespace

/// The pairs the engine never makes: two still objects, or two solids of
/// which neither is moved by physics.
struct BareWorld::Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Each side's mask has to accept the other's group; one refusal is enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const int fa = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
    const int fb = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
    if (!((fa | fb) & kMoving)) return false;
    constexpr int kSolid = kBodies | kStatic;
    // True when neither group has a bit outside bodies and static. Such a pair also needs kDynamic
    // on one side: a kinematic body (1) against a wall (0) is refused, while the same body against
    // a trigger is kept.
    const bool solids = (p0->m_collisionFilterGroup & ~kSolid) == 0 && (p1->m_collisionFilterGroup & ~kSolid) == 0;
    return !solids || ((fa | fb) & kDynamic);
  }
};

/// Wheel rays as the engine casts them: the nearest solid that is not the
/// vehicle itself, by Bullet's rayTest or, asked, by the engine's own caster.
struct BareWorld::Raycaster : btVehicleRaycaster {
  btDynamicsWorld& world;
  const btCollisionObject* self;
  // Held by reference, so a change of the switch after construction also reaches the casters
  // already made.
  const bool& engineRays;
  cb::WheelRaycaster engine;
  Raycaster(btDynamicsWorld& w, const btCollisionObject* s, const bool& e, cb::physics_world::Broadphase& b,
            cb::physics_world::StillTree& t)
      : world(w), self(s), engineRays(e), engine(b, t, s) {}
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    Ray(const btVector3& f, const btVector3& t, const btCollisionObject* s) : ClosestRayResultCallback(f, t), self(s) {
      m_collisionFilterGroup = kQuery;
      m_collisionFilterMask = kBodies | kStatic;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // The ray starts inside or near the vehicle, so its own body is left out before the usual
      // group test.
      return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // Returning the current fraction leaves the closest hit as it was, so the ray passes through
      // objects without contact response.
      if (!r.m_collisionObject->hasContactResponse()) return m_closestHitFraction;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
  };
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    if (engineRays) return engine.castRay(from, to, result);
    Ray ray(from, to, self);
    world.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
  }
};

// Works in two passes: the first adds still colliders and riding triggers and collects the bodies,
// the second builds each body with its solid colliders and wheels. With sceneryAsleep, objects
// that do not ride a body are put to sleep once added.
BareWorld::BareWorld(cb::Engine& engine, bool sceneryAsleep)
    : broadphase_(std::make_unique<cb::physics_world::Broadphase>()),
      still_(std::make_unique<cb::physics_world::StillTree>()),
      filter_(std::make_unique<Filter>()) {
  world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, broadphase_.get(), &solver_, &config_);
  world_->setGravity(btVector3(0, -9.81f, 0));
  // Bullet then refreshes the bounding boxes of active objects only, which is what makes sleeping
  // scenery cheaper.
  world_->setForceUpdateAllAabbs(false);
  broadphase_->setVelocityPrediction(0.5f);  // as the engine's: a moving box reaches half its size ahead
  // Set before the first object is added, because pairs can be made as soon as an object enters
  // the broadphase.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  std::vector<cb::Rigidbody*> bodies;
  engine.forEachObject([&](cb::GameObject& g) {
    if (!g.activeInHierarchy()) return;
    if (auto* rb = g.GetComponent<cb::Rigidbody>(); rb && rb->isActiveAndEnabled()) bodies.push_back(rb);
    for (cb::Collider* c : g.GetComponents<cb::Collider>()) {
      if (!c->isActiveAndEnabled() || dynamic_cast<cb::CharacterController*>(c)) continue;
      const bool rides = c->attachedRigidbody() != nullptr;
      if (rides && !c->isTrigger()) continue;  // a part of its body's compound
      auto shape = shapeOf(*c);
      if (!shape) continue;
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      o->setWorldTransform(colliderFrame(*c));
      o->setUserIndex3(rides ? kMoving : 0);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      if (rides) {
        // Replaces the static flag: a trigger on a body moves with it, so it becomes a kinematic
        // object whose pose replay() sets each frame.
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setActivationState(DISABLE_DEACTIVATION);
        // The raw pointer stays good after the unique_ptr moves into objects_, since the object
        // itself does not move.
        movers_.push_back({cb::Ref<cb::Component>(c), o.get(), c->center(), false});
        ++riders;
      } else {
        ++(c->isTrigger() ? triggers : statics);
      }
      o->setCollisionFlags(flags);
      if (c->isTrigger())
        world_->addCollisionObject(o.get(), kTriggers, kBodies | kStatic | kTriggers | kCharacters);
      else
        world_->addCollisionObject(o.get(), kStatic, kBodies | kTriggers | kCharacters | kQuery);
      if (sceneryAsleep && !rides) o->setActivationState(ISLAND_SLEEPING);
      shapes_.push_back(std::move(shape));
      objects_.push_back(std::move(o));
    }
  });
  for (cb::Rigidbody* rb : bodies) {
    auto compound = std::make_unique<btCompoundShape>();
    const btTransform frame = bodyFrame(*rb);
    const btTransform inv = frame.inverse();
    for (cb::Collider* c : rb->gameObject().GetComponentsInChildren<cb::Collider>()) {
      // The attached body is compared because the search also covers children that belong to
      // another body further down.
      if (c->isTrigger() || c->attachedRigidbody() != rb || dynamic_cast<cb::CharacterController*>(c)) continue;
      auto shape = shapeOf(*c);
      if (!shape) continue;
      // Child poses are relative to the body's frame, so the collider's world pose is multiplied
      // by the inverse of that frame.
      compound->addChildShape(inv * colliderFrame(*c), shape.get());
      shapes_.push_back(std::move(shape));
    }
    const bool kin = rb->isKinematic();
    // Without child shapes there is nothing to derive inertia from, so each axis gets the mass
    // itself. The 1e-3 floor keeps the inertia above zero.
    btVector3 inertia(1, 1, 1);
    if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(std::max(rb->mass, 1e-3f), inertia);
    else inertia *= std::max(rb->mass, 1e-3f);
    auto b = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(kin ? 0.f : rb->mass, nullptr, compound.get(), kin ? btVector3(0, 0, 0) : inertia));
    b->setWorldTransform(frame);
    b->setInterpolationWorldTransform(frame);
    b->setUserIndex3(kMoving | (kin ? 0 : kDynamic));
    if (kin) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setActivationState(DISABLE_DEACTIVATION);
    b->setDamping(std::clamp(rb->drag, 0.f, 1.f), std::clamp(rb->angularDrag, 0.f, 1.f));
    const int k = rb->constraints();
    using namespace cb::RigidbodyConstraints;
    // A frozen axis gets factor 0, which cancels motion along it, and a free axis gets 1.
    b->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    b->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
    world_->addRigidBody(b.get(), kBodies, kBodies | kStatic | kTriggers | kCharacters | kQuery);
    // Comes after addRigidBody, which gives the body the world's gravity and would undo a zero set
    // earlier.
    b->setGravity(rb->useGravity ? world_->getGravity() : btVector3(0, 0, 0));
    // Wheels under the body make it a raycast vehicle, as in the engine.
    std::vector<cb::Ref<cb::WheelCollider>> wheelRefs;
    for (cb::WheelCollider* w : rb->gameObject().GetComponentsInChildren<cb::WheelCollider>())
      if (w->attachedRigidbody() == rb) wheelRefs.emplace_back(w);
    btRaycastVehicle* vehicle = nullptr;
    if (!wheelRefs.empty()) {
      casters_.push_back(std::make_unique<Raycaster>(*world_, b.get(), engineRays_, *broadphase_, *still_));
      auto v = std::make_unique<btRaycastVehicle>(tuning_, b.get(), casters_.back().get());
      // Axis indices for right, up and forward: x, y and z. The wheels below hang along -y and
      // turn about -x to match.
      v->setCoordinateSystem(0, 1, 2);
      for (auto& wr : wheelRefs) {
        const cb::WheelCollider& w = *wr;
        btWheelInfo& wi = v->addWheel(inv * bt(w.transform().position()), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                      w.suspensionDistance, w.radius, tuning_, false);
        wi.m_suspensionStiffness = w.suspensionStiffness;
        wi.m_wheelsDampingCompression = w.suspensionDamping;
        wi.m_wheelsDampingRelaxation = w.suspensionDamping * 0.8f;
        wi.m_frictionSlip = w.frictionSlip;
        wi.m_rollInfluence = w.rollInfluence;
        // Bullet wants this travel in centimetres: 0.2 becomes 20.
        wi.m_maxSuspensionTravelCm = w.suspensionDistance * 100.f;
        wi.m_maxSuspensionForce = 1e9f;
      }
      // A held vehicle's action stays out of the world until setHeld() releases the body.
      if (!kin) world_->addAction(v.get());
      vehicle = v.get();
      vehicles_.push_back(std::move(v));
    }
    // Kinematic bodies without wheels are only posed, like riding triggers. A kinematic vehicle
    // goes into driven_ instead, so it can be released later in the recording.
    if (kin && !vehicle) {
      movers_.push_back({cb::Ref<cb::Component>(rb), b.get(), rb->centerOfMass, true});
      ++kinematic;
    } else {
      // Driven bodies (and held vehicles) follow the engine's state.
      wheels += wheelRefs.size();
      ++(kin ? kinematic : dynamic);
      driven_.push_back({cb::Ref<cb::Rigidbody>(rb), b.get(), vehicle, std::move(wheelRefs), kin});
    }
    shapes_.push_back(std::move(compound));
    objects_.push_back(std::move(b));
  }
}

// The world holds raw pointers, so actions and objects are taken out before their owners free
// them. Held vehicles are skipped because their action is not in the world.
BareWorld::~BareWorld() {
  for (Driven& d : driven_)
    if (d.vehicle && !d.kinematic) world_->removeAction(d.vehicle);
  for (auto& o : objects_) {
    if (auto* b = btRigidBody::upcast(o.get()))
      world_->removeRigidBody(b);
    else
      world_->removeCollisionObject(o.get());
  }
}

// Appends the engine's present state as one frame, with an entry for every mover, driven body and
// wheel even when its source is gone, so the indexes keep matching.
void BareWorld::record() {
  Frame f;
  f.movers.reserve(movers_.size());
  for (size_t i = 0; i < movers_.size(); ++i) {
    const Mover& m = movers_[i];
    cb::Component* c = m.source.get();
    if (!c) {  // gone: stays where it was
      // In the first frame there is no earlier pose to repeat, so the one from construction is
      // used.
      f.movers.push_back(frames_.empty() ? m.object->getWorldTransform() : frames_.back().movers[i]);
      continue;
    }
    f.movers.push_back(m.body ? bodyFrame(static_cast<cb::Rigidbody&>(*c)) : colliderFrame(static_cast<cb::Collider&>(*c)));
  }
  const float fixedDt = cb::Time::fixedDeltaTime();
  for (size_t i = 0; i < driven_.size(); ++i) {
    const Driven& d = driven_[i];
    cb::Rigidbody* rb = d.source.get();
    if (!rb) {
      f.driven.push_back(d.body->getWorldTransform());
      f.linear.push_back(btVector3(0, 0, 0));
      f.angular.push_back(btVector3(0, 0, 0));
      // A vanished body is recorded as held and at rest, with an empty input for each wheel,
      // because the wheel list is flat and shared by all bodies.
      f.held.push_back(1);
      for (size_t w = 0; w < d.wheels.size(); ++w) f.wheels.push_back({0, 0, 0});
      continue;
    }
    f.driven.push_back(bodyFrame(*rb));
    cb::Vec3 v = rb->velocity();
    // The engine reports a vehicle's velocity without the gravity its
    // springs take back next step; Bullet holds it with.
    if (d.vehicle && !rb->isKinematic() && rb->useGravity) v -= cb::Vec3(0, -9.81f, 0) * fixedDt;
    f.linear.push_back(bt(v));
    f.angular.push_back(bt(rb->angularVelocity()));
    f.held.push_back(rb->isKinematic() ? 1 : 0);
    for (const auto& wr : d.wheels) {
      const cb::WheelCollider* w = wr.get();
      if (!w) {
        f.wheels.push_back({0, 0, 0});
        continue;
      }
      // Torque divided by radius gives the force at the tyre: 100 at radius 0.5 is 200. The 0.01
      // floor prevents a division by zero.
      const float r0 = std::max(w->radius, 0.01f);
      const float drive = w->motorTorque / r0;
      const float brake = std::max(0.f, w->brakeTorque) / r0;
      // The weaker of drive and brake is taken from the stronger. Drive 200 with brake 50 leaves
      // force 150 and no brake. Drive 200 with brake 300 leaves no force and a brake of 100 times
      // fixedDt, since Bullet's brake is an impulse: 2 at a step of 0.02.
      if (brake >= std::fabs(drive))
        f.wheels.push_back({0.f, (brake - std::fabs(drive)) * fixedDt, w->steerAngle * cb::kDeg2Rad});
      else
        f.wheels.push_back({drive > 0 ? drive - brake : drive + brake, 0.f, w->steerAngle * cb::kDeg2Rad});
    }
  }
  frames_.push_back(std::move(f));
}

// Switches a driven body between held and simulated, following the recording. Nothing happens when
// the state is unchanged, so replay() can call it for each frame.
void BareWorld::setHeld(Driven& d, bool held) {
  if (held == d.kinematic) return;
  d.kinematic = held;
  if (d.vehicle) {
    if (held) world_->removeAction(d.vehicle);
    else world_->addAction(d.vehicle);
  }
  // Taken out and added again below so that its pairs are made afresh: Filter reads the mark when
  // a pair is created, and old pairs would reflect the old one.
  world_->removeRigidBody(d.body);
  d.body->setUserIndex3(kMoving | (held ? 0 : kDynamic));
  int flags = d.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  cb::Rigidbody* rb = d.source.get();
  if (held) {
    d.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    d.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    d.body->setCollisionFlags(flags);
    btVector3 inertia(1, 1, 1);
    // The mass is read from the live source, and 1 is used when that is gone.
    const float mass = rb ? rb->mass : 1.f;
    d.body->getCollisionShape()->calculateLocalInertia(std::max(mass, 1e-3f), inertia);
    d.body->setMassProps(mass, inertia);
  }
  world_->addRigidBody(d.body, kBodies, kBodies | kStatic | kTriggers | kCharacters | kQuery);
  // Adding the body has just given it the world's gravity, so its own setting is applied again.
  d.body->setGravity(!rb || rb->useGravity ? world_->getGravity() : btVector3(0, 0, 0));
}

// Returns the mean seconds per recorded frame, counting the posing of movers, the wheel inputs and
// the step. dt should equal the fixed step used while recording, because brake impulses were
// already multiplied by it.
double BareWorld::replay(float dt) {
  using Clock = std::chrono::steady_clock;
  Clock::duration timed{};
  pairs = manifolds = 0;
  for (const Frame& f : frames_) {
    // Untimed: the driven bodies start the step in the engine's state.
    for (size_t i = 0; i < driven_.size(); ++i) {
      Driven& d = driven_[i];
      // Goes first, because the velocities below depend on d.kinematic, which this call may
      // change.
      setHeld(d, f.held[i] != 0);
      d.body->setWorldTransform(f.driven[i]);
      d.body->setInterpolationWorldTransform(f.driven[i]);
      d.body->setLinearVelocity(d.kinematic ? btVector3(0, 0, 0) : f.linear[i]);
      d.body->setAngularVelocity(d.kinematic ? btVector3(0, 0, 0) : f.angular[i]);
    }
    const auto t0 = Clock::now();
    for (size_t i = 0; i < movers_.size(); ++i) {
      btCollisionObject* o = movers_[i].object;
      o->setWorldTransform(f.movers[i]);
      if (movers_[i].body) o->setInterpolationWorldTransform(f.movers[i]);
    }
    size_t w = 0;
    for (const Driven& d : driven_) {
      // w advances in the loop header, so wheels skipped by the continue still use up their
      // recorded input and later vehicles read their own.
      for (size_t k = 0; k < d.wheels.size(); ++k, ++w) {
        if (!d.vehicle || d.kinematic) continue;
        const WheelInput& in = f.wheels[w];
        d.vehicle->applyEngineForce(in.force, static_cast<int>(k));
        d.vehicle->setBrake(in.brake, static_cast<int>(k));
        d.vehicle->setSteeringValue(in.steer, static_cast<int>(k));
      }
    }
    // With 0 substeps Bullet takes a single step of exactly dt instead of splitting it or carrying
    // time over.
    world_->stepSimulation(dt, 0, dt);
    timed += Clock::now() - t0;
    pairs += broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    manifolds += dispatcher_.getNumManifolds();
  }
  steps = frames_.size();
  // Turns the sums into averages per frame. With nothing recorded they stay 0, and so does the
  // returned time.
  if (steps) pairs /= steps, manifolds /= steps;
  return steps ? std::chrono::duration<double>(timed).count() / steps : 0.0;
}

}  // namespace bench
