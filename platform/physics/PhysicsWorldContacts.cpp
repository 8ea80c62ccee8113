#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/physics/PhysicsWorldImpl.h"

namespace cb {

using namespace physics_world;

namespace {

/// A contact point counts as touching at this separation or closer, units.
constexpr float kTouching = 0.f;

struct ContactInfo {
  Ref<Collider> a, b;
  Vec3 point, normalOnB;
};

/// The objects told about a collider's contacts: its own and, when the body
/// it rides on sits on another object, the body's.
std::array<Ref<GameObject>, 2> receiversOf(Collider& c) {
  Ref<GameObject> own(&c.gameObject());
  Rigidbody* body = c.attachedRigidbody();
  return {own, Ref<GameObject>(body && &body->gameObject() != own.get() ? &body->gameObject() : nullptr)};
}

}  // namespace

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
  for (auto& [k, contact] : nowContacts) {
    if (contactsBefore.count(k)) continue;
    const auto& t = contact;  // a plain reference: clang 14 cannot capture a structured binding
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

}  // namespace cb
