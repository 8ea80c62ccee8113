/*
 * Puts scene components into Bullet's world, takes them out again and keeps the two sides'
 * bookkeeping consistent. A solid collider under a live body becomes part of that body's compound
 * shape; other colliders get a collision object of their own, and characters a ghost with a
 * controller. Adding a body only marks it: buildBodies later makes its shape and calls
 * bodyChanged, which enters it into Bullet. When a body comes or goes, colliders below it are
 * removed and added again so that they change role. Shared state is the list of bodies, whose
 * indices are mirrored in marks and watch entries, and the table of watched transforms.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace cb {

using namespace physics_world;

namespace physics_world {

// Removes bit i and moves each higher bit down one place, matching an erase from the vector the
// marks index. With bits 1, 3 and 64 set, erase(1) drops bit 1, moves 3 to 2, and carries 64
// across the word border to 63.
void SlotMarks::erase(size_t i) {
  const size_t w = i / 64;
  // Words past the end hold no marks, so there is nothing to remove or shift.
  if (w >= words_.size()) return;
  const unsigned b = i % 64;
  const uint64_t below = words_[w] & ((uint64_t{1} << b) - 1);
  // For b == 63 the shift would be by 64, which is undefined for a 64-bit value; no bits lie above
  // it in this word anyway.
  const uint64_t above = b == 63 ? 0 : (words_[w] >> (b + 1)) << b;
  words_[w] = below | above;
  for (size_t k = w; k + 1 < words_.size(); ++k) {
    // The next word's lowest bit has to be copied before that word is shifted, or it would be
    // lost.
    words_[k] |= (words_[k + 1] & 1) << 63;
    words_[k + 1] >>= 1;
  }
}

}  // namespace physics_world

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Anything still in the world leaves it before the world goes (Bullet
  // aborts when a world dies with actions in it).
  btDiscreteDynamicsWorld& w = *impl_->world;
  for (auto& r : impl_->bodies)
    if (Rigidbody* b = r.get()) remove(*b);
  for (auto& r : impl_->characters)
    if (CharacterController* c = r.get()) remove(static_cast<Collider&>(*c));
  // The pointers are copied first because remove erases from the standalone list being read.
  std::vector<Collider*> left;
  for (const Standalone& e : impl_->standalone) left.push_back(e.collider);
  for (Collider* c : left) remove(*c);
  // Runs from the back because each removal shrinks the array.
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
}  // namespace

// Takes one of three paths: a character goes to its own overload, a solid collider under a live
// body only marks that body for a new compound, and anything else gets its own collision object
// here. A second call while registered does nothing.
void PhysicsWorld::add(Collider& c) {
  if (c.registered_) return;
  // A change to the world's contents makes the next ray or sphere cast sync first.
  impl_->querySynced = false;
  c.registered_ = true;
  c.world_ = this;
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    add(*cc);
    return;
  }
  Rigidbody* rb = liveBodyAbove(c.gameObject());
  c.body_ = rb;
  if (rb && !c.isTrigger()) {
    impl_->markShape(*rb);
    return;
  }
  const Vec3 scale = c.gameObject().transform().lossyScale();
  c.shape_ = c.makeShape(scale);
  // The fields and scale the shape was made from are kept beside it, as the record of what it
  // currently represents.
  c.builtKey_ = c.shapeKey();
  c.builtScale_ = scale;
  tagWith(*c.shape_, c);
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape_.get());
  obj->setWorldTransform(colliderFrame(c, scale));
  tagWith(*obj, c);
  obj->setUserIndex3(0);  // Bullet's default (-1) would read as "moving"
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger()) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger riding a body moves with it, so it is kinematic instead of static and is kept from
    // deactivating. It still gets its own object, since a trigger must not become a solid part of
    // the compound.
    if (rb) {
      flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      obj->setUserIndex3(kMovingFlag);
      obj->setActivationState(DISABLE_DEACTIVATION);
    }
  }
  obj->setCollisionFlags(flags);
  using namespace group;
  // The masks decide who pairs with whom: scenery leaves out kStatic, so still solids do not pair
  // with each other, and triggers leave out kQuery.
  if (c.isTrigger())
    impl_->world->addCollisionObject(obj.get(), kTriggers, kBodies | kStatic | kTriggers | kCharacters);
  else
    impl_->world->addCollisionObject(obj.get(), kStatic, kBodies | kTriggers | kCharacters | kQuery);
  if (!rb && sceneryAsleep) obj->setActivationState(ISLAND_SLEEPING);
  c.syncedStamp_ = c.transform().worldStamp();
  impl_->standalone.push_back({&c, &c.transform(), obj.get()});
  // The collider owns the object from here on; the standalone list and Bullet hold plain pointers,
  // so remove must clear both.
  c.object_ = std::move(obj);
  watchPose(c);
}

// A transform has a single entry, shared by its colliders and its body. If this world already
// watches it, the existing slot is returned; otherwise a freed slot is reused before the table
// grows, which leaves the other slots' numbers unchanged.
uint32_t PhysicsWorld::watchSlot(Transform& t) {
  Impl& m = *impl_;
  if (t.watcher() == &m) return t.watchSlot();
  uint32_t slot;
  if (m.freeWatched.empty()) {
    slot = static_cast<uint32_t>(m.watched.size());
    m.watched.emplace_back();
  } else {
    slot = m.freeWatched.back();
    m.freeWatched.pop_back();
  }
  m.watched[slot].transform = &t;
  t.watch(&m, slot);
  return slot;
}

// Releases the slot only once neither a collider nor a body uses it, so either may leave first.
void PhysicsWorld::freeWatchSlot(uint32_t slot) {
  Impl& m = *impl_;
  WatchedTransform& e = m.watched[slot];
  if (!e.colliders.empty() || e.body) return;
  e.transform->watch(nullptr, 0);
  e = {};
  m.freeWatched.push_back(slot);
}

void PhysicsWorld::watchPose(Collider& c) {
  const uint32_t slot = watchSlot(c.transform());
  impl_->watched[slot].colliders.push_back(&c);
  c.watchSlot_ = slot;
}

void PhysicsWorld::unwatchPose(Collider& c) {
  Impl& m = *impl_;
  if (c.watchSlot_ >= m.watched.size()) return;
  WatchedTransform& e = m.watched[c.watchSlot_];
  if (e.transform != &c.transform()) return;  // the transform went first
  std::erase(e.colliders, &c);
  freeWatchSlot(c.watchSlot_);
}

// Copies the body's index in the bodies list into the entry, so st_->slot must be set before this
// call.
void PhysicsWorld::watchBody(Rigidbody& b) {
  const uint32_t slot = watchSlot(b.transform());
  impl_->watched[slot].body = &b;
  impl_->watched[slot].bodySlot = b.st_->slot;
  b.st_->watchSlot = slot;
}

void PhysicsWorld::unwatchBody(Rigidbody& b) {
  Impl& m = *impl_;
  const uint32_t slot = b.st_->watchSlot;
  // This value fails the range test below, so a repeated call has no effect.
  b.st_->watchSlot = ~0u;
  if (slot >= m.watched.size()) return;
  WatchedTransform& e = m.watched[slot];
  if (e.transform != &b.transform() || e.body != &b) return;  // the transform went first
  e.body = nullptr;
  freeWatchSlot(slot);
}

void PhysicsWorld::shapeChanged(Collider& c) {
  // The flag keeps a collider from being queued twice when several of its fields change in a row.
  if (c.shapeQueued_) return;
  c.shapeQueued_ = true;
  impl_->changedShapes.emplace_back(&c);
}

// Undoes whichever path add took: a collider with its own object takes it out of Bullet, while one
// that is part of a compound has its body marked for rebuilding without it.
void PhysicsWorld::remove(Collider& c) {
  if (!c.registered_) return;
  impl_->querySynced = false;
  c.registered_ = false;
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    remove(*cc);
    return;
  }
  if (c.object_) {
    unwatchPose(c);
    // Bullet must let go of the object before it is destroyed, and the object goes before the
    // shape it points to.
    impl_->world->removeCollisionObject(c.object_.get());
    c.object_.reset();
    c.shape_.reset();
    std::erase_if(impl_->standalone, [&](const Standalone& e) { return e.collider == &c; });
  } else if (Rigidbody* rb = c.body_.get()) {
    impl_->markShape(*rb);
  }
  c.body_.reset();
}

// --- bodies --------------------------------------------------------------------

void PhysicsWorld::add(Rigidbody& b) {
  auto& st = *b.st_;
  if (st.inWorld) return;
  impl_->querySynced = false;
  st.world = this;
  // The Bullet body and its compound outlive a removal, so a body that comes back reuses them.
  if (!st.body) {
    st.compound = std::make_unique<btCompoundShape>();
    tagWith(*st.compound, b);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, st.compound.get(), st.inertia);
    st.body = std::make_unique<btRigidBody>(info);
    tagWith(*st.body, b);
    st.body->setUserIndex3(kMovingFlag);
  }
  // Must be set before the collider and wheel loops below: liveBodyAbove ignores a body that is
  // not in the world.
  st.inWorld = true;
  st.slot = static_cast<uint32_t>(impl_->bodies.size());
  impl_->bodies.emplace_back(&b);
  impl_->markShape(b);
  impl_->steppedStale = true;
  watchBody(b);
  // Solid colliders below that were scenery until now belong to this body.
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
    if (!c->registered_ || dynamic_cast<CharacterController*>(c)) continue;
    // Under nested bodies a collider belongs to the nearest one, so those of a body further down
    // are left alone.
    if (liveBodyAbove(c->gameObject()) != &b) continue;
    if (c->object_ || c->isTrigger()) {
      remove(*c);
      add(*c);
    }
  }
  // A wheel enabled before its body was in the world was ignored by add, so it is picked up now.
  for (WheelCollider* w : b.gameObject().GetComponentsInChildren<WheelCollider>())
    if (w->isActiveAndEnabled()) add(*w);
}

void PhysicsWorld::remove(Rigidbody& b) {
  auto& st = *b.st_;
  if (!st.inWorld) return;
  impl_->querySynced = false;
  dropVehicle(st, *impl_->world);
  // A body removed before its first build never entered Bullet and has no broadphase handle.
  if (st.body->getBroadphaseHandle()) impl_->world->removeRigidBody(st.body.get());
  // Cleared before the colliders are added again below, so that they no longer find this body as a
  // live one.
  st.inWorld = false;
  unwatchBody(b);
  Impl& m = *impl_;
  m.steppedStale = true;
  if (st.slot < m.bodies.size() && m.bodies[st.slot].id() == b.id()) {
    // The bodies after it move down one place, and their marks with them.
    m.bodies.erase(m.bodies.begin() + st.slot);
    // Marks are kept by index, so they shift together with the list. Removing slot 2 of 5 turns
    // slots 3 and 4 into 2 and 3, and the loop below writes the new numbers into the bodies and
    // their watch entries.
    m.movedBodies.erase(st.slot);
    m.shapeBodies.erase(st.slot);
    for (size_t i = st.slot; i < m.bodies.size(); ++i)
      if (Rigidbody* o = m.bodies[i].get()) {
        o->st_->slot = static_cast<uint32_t>(i);
        if (o->st_->watchSlot < m.watched.size() && m.watched[o->st_->watchSlot].body == o)
          m.watched[o->st_->watchSlot].bodySlot = o->st_->slot;
      }
  }
  // Its colliders stay in the scene (as scenery, or riding a body further up)
  // until this body comes back.
  std::vector<Ref<Collider>> orphans;
  // Matched by the body recorded in each collider, since liveBodyAbove no longer returns this one.
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->registered_ && c->body_.get() == &b) orphans.emplace_back(c);
  for (auto& r : orphans) {
    if (Collider* c = r.get()) {
      remove(*c);
      add(*c);
    }
  }
  // Wheels are cut loose here; adding the body again finds the enabled ones in its hierarchy.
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

// Applies settings by taking the body out of Bullet, changing it and putting it back. It also
// serves as the entry step for a body whose shape has just been built.
void PhysicsWorld::bodyChanged(Rigidbody& b) {
  auto& st = *b.st_;
  if (!st.body) return;
  impl_->querySynced = false;
  btRigidBody& body = *st.body;
  // Bullet takes a body's new settings when it enters the world. A body whose
  // shape is not built yet (made this frame) stays out until the sync builds
  // it, and enters once, complete: an empty compound has no bounds to sort
  // into the broadphase, and removing a body scans every overlapping pair.
  impl_->steppedStale = true;
  if (body.getBroadphaseHandle()) {
    parkVehicle(st, *impl_->world);
    impl_->world->removeRigidBody(&body);
  }
  body.setUserIndex3(kMovingFlag | (b.kinematic_ ? 0 : kDynamicFlag));
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic_) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Zero mass makes the body immovable to the solver; Bullet also sets its static flag for it.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    // Must come before setMassProps: flags may still carry the static bit from a kinematic spell,
    // and a nonzero mass clears it. In the other order the stale bit would be written back.
    body.setCollisionFlags(flags);
    body.setMassProps(b.mass, st.inertia);
  }
  // setMassProps sets only the body-frame inverse inertia; the solver reads
  // the world-frame one, which would keep the old mass's until the body next
  // integrates a step, and a kinematic body never does: hit, it would turn.
  body.updateInertiaTensor();
  // Also keeps addRigidBody from putting a kinematic body to sleep, which it does with objects
  // carrying the static flag.
  body.setActivationState(DISABLE_DEACTIVATION);
  body.setDamping(std::clamp(b.drag, 0.f, 1.f), std::clamp(b.angularDrag, 0.f, 1.f));
  const int k = b.constraints_;
  using namespace RigidbodyConstraints;
  // A frozen axis gets factor 0 and a free one 1: freezing only position Y gives (1, 0, 1).
  const btVector3 lin(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1);
  const btVector3 ang(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1);
  body.setLinearFactor(lin);
  body.setAngularFactor(ang);
  // The factors limit later pushes, not motion already under way, so the current velocity is cut
  // as well: (2, -5, 1) with Y frozen becomes (2, 0, 1).
  body.setLinearVelocity(body.getLinearVelocity() * lin);
  body.setAngularVelocity(body.getAngularVelocity() * ang);
  if (st.inWorld && !st.shapeDirty) {
    impl_->world->addRigidBody(&body, group::kBodies, collisionMaskForBody());
    // addRigidBody sets the world's gravity; a body without gravity keeps none.
    body.setGravity(b.useGravity ? impl_->world->getGravity() : btVector3(0, 0, 0));
    // Returns the vehicle that was parked above; a kinematic body's vehicle stays parked.
    if (st.vehicle && !b.kinematic_) {
      impl_->world->addAction(st.vehicle.get());
      st.vehicleInWorld = true;
    }
  }
}

// Taking in the new shape destroys the collider's previous one.
void PhysicsWorld::adoptShape(Collider& c, std::unique_ptr<btCollisionShape> s) { c.shape_ = std::move(s); }

void PhysicsWorld::recordShapeKey(Collider& c) { c.builtKey_ = c.shapeKey(); }

// --- wheels ----------------------------------------------------------------------

void PhysicsWorld::add(WheelCollider& w) {
  impl_->querySynced = false;
  Rigidbody* rb = liveBodyAbove(w.gameObject());
  if (!rb) return;  // a wheel with no body under way does nothing
  auto& wheels = rb->st_->wheels;
  // Adding a wheel again does not list it twice, but it still marks the vehicle for rebuilding.
  if (std::find(wheels.begin(), wheels.end(), Ref<WheelCollider>(&w)) == wheels.end()) wheels.emplace_back(&w);
  w.body_ = rb;
  rb->st_->wheelsDirty = true;
  impl_->markBody(*rb);
}

void PhysicsWorld::remove(WheelCollider& w) {
  impl_->querySynced = false;
  if (Rigidbody* rb = w.body_.get()) {
    // References to wheels that no longer exist are dropped in the same pass.
    std::erase_if(rb->st_->wheels, [&](const Ref<WheelCollider>& r) { return r.get() == &w || !r; });
    rb->st_->wheelsDirty = true;
    impl_->markBody(*rb);
  }
  w.body_.reset();
  w.index_ = -1;
  w.grounded_ = false;
}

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
  const Vec3 pos = c.transform().position() + c.center();
  // The controller keeps plain pointers to the ghost and the shape, so both must outlive it. The
  // cast relies on makeShape giving a convex shape for characters.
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

// Meant to be reached through remove(Collider&), which clears registered_. Called directly, it
// would leave the flag set and a later add would return at once.
void PhysicsWorld::remove(CharacterController& c) {
  impl_->querySynced = false;
  auto& st = *c.st_;
  if (!st.ghost) return;
  // The action leaves first so Bullet cannot step a controller whose ghost is gone; then
  // controller, ghost and shape are destroyed, each before what it points to.
  impl_->world->removeAction(st.controller.get());
  impl_->world->removeCollisionObject(st.ghost.get());
  st.controller.reset();
  st.ghost.reset();
  c.shape_.reset();
  std::erase_if(impl_->characters, [&](const Ref<CharacterController>& r) { return r.get() == &c || !r; });
}

Vec3 PhysicsWorld::gravity() const { return glmv(impl_->world->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world->setGravity(bt(g));
  for (auto& r : impl_->bodies)
    if (r && r->useGravity) r->st_->body->setGravity(bt(g));
  // Controllers hold their own gravity, given when the character was added, so they are updated
  // separately.
  for (auto& r : impl_->characters)
    if (r) r->st_->controller->setGravity(bt(g));
}

}  // namespace cb
