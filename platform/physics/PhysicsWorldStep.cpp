#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/physics/PhysicsWorldImpl.h"

namespace cb {

using namespace physics_world;

namespace physics_world {

void rebuildShape(Rigidbody& b) {
  auto& st = b.state();
  auto compound = std::make_unique<btCompoundShape>();
  tagWith(*compound, b);
  const Pose bp = worldPose(b.gameObject());
  const btTransform frame = bodyFrame(bp, b);
  const btTransform inv = frame.inverse();
  st.parts.clear();
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
    if (c->isTrigger() || !c->isActiveAndEnabled() || dynamic_cast<CharacterController*>(c)) continue;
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
  st.poseStamp = b.transform().worldStamp();
  st.shapeDirty = false;
  st.wheelsDirty = true;  // wheel mounts are measured in the body frame
}

}  // namespace physics_world

namespace {

void rebuildVehicle(Rigidbody& b, btDiscreteDynamicsWorld& world, physics_world::StillTree& still) {
  auto& st = b.state();
  st.wheelsDirty = false;
  dropVehicle(st, world);
  std::erase_if(st.wheels, [](const Ref<WheelCollider>& r) { return !r; });
  if (st.wheels.empty()) return;
  const auto& broadphase = *static_cast<const physics_world::Broadphase*>(world.getBroadphase());
  st.raycaster = std::make_unique<WheelRaycaster>(broadphase, still, st.body.get());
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

void PhysicsWorld::noteChangedShapes() {
  // A collider whose fields changed since its shape was made (a size set
  // right after AddComponent, a zone turned into a trigger) is made again: a
  // body part by rebuilding the body's compound, anything else by leaving
  // and re-entering the world.
  Impl& m = *impl_;
  for (auto& r : m.changedShapes) {
    Collider* c = r.get();
    if (!c) continue;
    c->shapeQueued_ = false;
    if (!c->registered_) continue;
    const Collider::ShapeKey k = c->shapeKey();
    if (k == c->builtKey_) continue;
    ++m.colliderVisits;
    if (c->object_) {
      m.again.emplace_back(c);
      continue;
    }
    Rigidbody* b = c->body_.get();
    if (!b || b->st_->shapeDirty) continue;  // a character; or a body whose build to come takes the change
    if (k[0] != c->builtKey_[0]) m.again.emplace_back(c);  // became a trigger: leaves the compound
    else m.markShape(*b);
  }
  m.changedShapes.clear();
}

void PhysicsWorld::poseMoved() {
  // Scenery and triggers whose transform, or one above it, moved since the
  // last sync push their pose (and bounds); a new world scale makes the
  // shape again. The rest are not looked at.
  Impl& m = *impl_;
  btDiscreteDynamicsWorld& w = *m.world;
  const size_t n = m.moved.size();
  for (size_t k = 0; k < n; ++k) {
    if (k + 8 < n) prefetch(&m.watched[m.moved[k + 8]]);
    if (k + 4 < n)
      if (const Transform* ahead = m.watched[m.moved[k + 4]].transform) prefetch(ahead);
    WatchedTransform& e = m.watched[m.moved[k]];
    if (!e.transform) continue;
    Transform& t = *e.transform;
    t.takeMove();
    if (e.body) m.movedBodies.set(e.bodySlot);
    const uint64_t stamp = t.worldStamp();
    for (Collider* c : e.colliders) {
      ++m.colliderVisits;
      if (stamp == c->syncedStamp_) continue;
      c->syncedStamp_ = stamp;
      const Vec3 scale = t.lossyScale();
      if (scale != c->builtScale_) {
        m.again.emplace_back(c);
        continue;
      }
      const btTransform f = colliderFrame(*c, scale);
      btCollisionObject& o = *c->object_;
      const btTransform& cur = o.getWorldTransform();
      if (samePose(glmv(f.getOrigin()), glmq(f.getRotation()), glmv(cur.getOrigin()), glmq(cur.getRotation())))
        continue;
      o.setWorldTransform(f);
      w.updateSingleAabb(&o);
    }
  }
  m.moved.clear();
}

void PhysicsWorld::refreshShapes() {
  // The colliders listed in `again` (changed fields, a new scale) are made
  // again; so is a collider that joined a body as a solid part and was made
  // a trigger before the compound was built: it needs its own trigger object.
  Impl& m = *impl_;
  std::vector<Ref<Collider>>& again = m.again;
  m.shapeBodies.forEach([&](size_t i) {
    Rigidbody* b = i < m.bodies.size() ? m.bodies[i].get() : nullptr;
    if (!b || !b->st_->shapeDirty) return;
    for (Collider* c : b->gameObject().GetComponentsInChildren<Collider>())
      if (c->registered_ && c->isTrigger() && !c->object_ && c->body_.get() == b &&
          !dynamic_cast<CharacterController*>(c))
        again.emplace_back(c);
  });
  if (again.empty()) return;
  const std::vector<Ref<Collider>> redo = std::move(again);
  again.clear();
  for (auto& r : redo)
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

uint64_t PhysicsWorld::colliderVisits() const { return impl_->colliderVisits; }

uint64_t PhysicsWorld::bodyVisits() const { return impl_->bodyVisits; }

void PhysicsWorld::sync() {
  Impl& m = *impl_;
  btDiscreteDynamicsWorld& w = *m.world;
  ++m.syncs;
  m.again.clear();
  noteChangedShapes();
  poseMoved();
  refreshShapes();
  buildBodies();
  // Only the bodies that moved, or whose shape or wheels changed, in the
  // order they entered the world (the order their boxes reach the
  // broadphase, which files new pairs in that order). The others are where
  // Bullet has them: a step leaves a kinematic body where it was posed.
  const auto visit = [&](Rigidbody& b) {
    auto& st = *b.st_;
    ++m.bodyVisits;
    if (st.wheelsDirty) {
      rebuildVehicle(b, w, m.still);
      m.steppedStale = true;
    }
    // A kinematic body is pushed on any change, however small: one pushed
    // only past a tolerance would lag its transform by up to that much.
    const uint64_t stamp = b.transform().worldStamp();
    if (stamp == st.poseStamp &&
        (!b.kinematic_ || st.body->getWorldTransform() == st.body->getInterpolationWorldTransform()))
      return;
    st.poseStamp = stamp;
    const Pose p = worldPose(b.gameObject());
    if (!b.kinematic_ && samePose(p.pos, p.rot, st.lastPos, st.lastRot)) return;
    const btTransform t = bodyFrame(p, b);
    if (b.kinematic_) {
      m.world->poseKinematic(*st.body, t);  // no inertia to turn: a kinematic body's is zero
    } else {
      st.body->setWorldTransform(t);
      st.body->setInterpolationWorldTransform(t);
      st.body->updateInertiaTensor();  // the world-frame inertia follows a turned pose
    }
    w.updateSingleAabb(st.body.get());
    st.lastPos = p.pos;
    st.lastRot = p.rot;
  };
  m.visits.clear();
  const size_t words = std::max(m.movedBodies.words(), m.shapeBodies.words());
  for (size_t wi = 0; wi < words; ++wi)
    for (uint64_t bits = m.movedBodies.word(wi) | m.shapeBodies.word(wi); bits; bits &= bits - 1) {
      const size_t i = wi * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (i < m.bodies.size()) m.visits.push_back(static_cast<uint32_t>(i));
    }
  // Each body's parts are asked for a few bodies ahead, one link of the
  // chain at a time (component, then its state and transform, then
  // Bullet's body), so their cache misses overlap instead of queueing.
  const size_t n = m.visits.size();
  const auto bodyAt = [&](size_t k) { return k < n ? m.bodies[m.visits[k]].get() : nullptr; };
  for (size_t k = 0; k < n; ++k) {
    if (const Rigidbody* a = bodyAt(k + 12)) prefetch(a);
    if (const Rigidbody* a = bodyAt(k + 8)) {
      prefetch(a->st_.get());
      prefetch(&a->transform());
    }
    if (const Rigidbody* a = bodyAt(k + 4))
      if (const btRigidBody* body = a->st_->body.get()) {
        prefetch(body);
        prefetch(reinterpret_cast<const char*>(body) + 64);
        prefetch(body->getBroadphaseHandle());
      }
    if (const Rigidbody* a = bodyAt(k + 2))
      if (const btRigidBody* body = a->st_->body.get()) {
        prefetch(body->getCollisionShape());
        if (const auto* proxy = static_cast<const btDbvtProxy*>(body->getBroadphaseHandle())) prefetch(proxy->leaf);
      }
    if (Rigidbody* b = bodyAt(k)) visit(*b);
  }
  m.movedBodies.clear();
  m.shapeBodies.clear();
  std::erase_if(m.characters, [](const Ref<CharacterController>& r) { return !r; });
  for (auto& r : m.characters) {
    CharacterController& c = *r;
    const Vec3 pos = c.transform().position();
    if (glm::length(pos - c.st_->lastPos) > kPoseEpsilon) {
      c.st_->controller->warp(bt(pos + c.center()));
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
  if (m.steppedStale) {
    m.stepped.clear();
    for (auto& r : m.bodies)
      if (Rigidbody* b = r.get(); b && (!b->kinematic_ || b->st_->vehicle)) m.stepped.push_back(b);
    m.steppedStale = false;
  }
  // Wheel torques become Bullet's engine force (N) and brake impulse cap (N·s
  // per step); a brake stronger than the motor wins and holds the wheel.
  for (Rigidbody* r : m.stepped) {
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

  for (Rigidbody* r : m.stepped) {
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
      st.poseStamp = tr.worldStamp();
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
          w->modelRest_ = model->transform().localRotation();
          w->modelRestTaken_ = true;
        }
        model->transform().setPosition(w->centre_);
        model->transform().setRotation(bodyRot * w->turn() * w->modelRest_);
      }
    }
  }
  for (auto& r : m.characters) {
    CharacterController& c = *r;
    const Vec3 pos = glmv(c.st_->ghost->getWorldTransform().getOrigin()) - c.center();
    c.transform().setPosition(pos);
    c.st_->lastPos = c.transform().position();
  }
  dispatchContacts();
  // The callbacks may move anything: the next query syncs again.
  m.querySynced = false;
}

}  // namespace cb
