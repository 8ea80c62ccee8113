#include <algorithm>
#include <array>
#include <vector>

#include "platform/physics/PhysicsWorldImpl.h"

namespace cb {

using namespace physics_world;

namespace {

/// A contact point counts as touching at this separation or closer, units.
constexpr float kTouching = 0.f;

/// The objects told about a collider's contacts: its own and, when the body
/// it rides on sits on another object, the body's.
std::array<Ref<GameObject>, 2> receiversOf(Collider& c) {
  Ref<GameObject> own(&c.gameObject());
  Rigidbody* body = c.attachedRigidbody();
  return {own, Ref<GameObject>(body && &body->gameObject() != own.get() ? &body->gameObject() : nullptr)};
}

bool holds(const std::vector<KeyedTrigger>& sorted, const PairKey& k) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), k,
                             [](const KeyedTrigger& e, const PairKey& key) { return e.key < key; });
  return it != sorted.end() && it->key == k;
}

bool holds(const std::vector<ContactInfo>& sorted, const PairKey& k) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), k,
                             [](const ContactInfo& e, const PairKey& key) { return e.key < key; });
  return it != sorted.end() && it->key == k;
}

/// Sorts by pair key and keeps one entry a key: the last one found, as
/// assigning into a map by key would.
template <class T>
void sortUnique(std::vector<T>& v) {
  std::stable_sort(v.begin(), v.end());
  size_t out = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i + 1 < v.size() && !(v[i] < v[i + 1])) continue;  // a later one has this key
    if (out != i) v[out] = std::move(v[i]);
    ++out;
  }
  v.resize(out);
}

}  // namespace

void PhysicsWorld::dispatchContacts() {
  Impl& m = *impl_;
  // This step's overlaps and contacts, in lists kept between steps (no
  // allocation once they have grown).
  auto& nowTriggers = m.nowTriggers;
  auto& nowContacts = m.nowContacts;
  nowTriggers.clear();
  nowContacts.clear();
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
    const PairKey k{std::min(ka, kb), std::max(ka, kb)};
    if (ca->isTrigger() || cb->isTrigger()) {
      if (!ca->isTrigger()) std::swap(ca, cb);
      nowTriggers.push_back({k, {ca, cb}});
    } else {
      const bool dynamic = (ra && !ra->isKinematic()) || (rb && !rb->isKinematic());
      if (!dynamic) continue;
      nowContacts.push_back({k, ca, cb, glmv(touching->getPositionWorldOnB()), glmv(touching->m_normalWorldOnB)});
    }
  }
  sortUnique(nowTriggers);
  sortUnique(nowContacts);

  // Swap in this step's sets first: receivers may change the world. The
  // last step's go to the "before" lists, whose memory is reused.
  auto& before = m.triggersBefore;
  before.swap(m.triggers);
  m.triggers.assign(nowTriggers.begin(), nowTriggers.end());
  auto& contactsBefore = m.contactsBefore;
  contactsBefore.swap(m.contacts);
  m.contacts.assign(nowContacts.begin(), nowContacts.end());
  const auto& triggersNow = nowTriggers;
  const auto& contactsNow = nowContacts;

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
  for (const KeyedTrigger& e : before)
    if (!holds(triggersNow, e.key)) {
      deliver(Kind::Exit, e.pair.a, e.pair.b);
      deliver(Kind::Exit, e.pair.b, e.pair.a);
    }
  for (const KeyedTrigger& e : triggersNow) {
    const Kind kind = holds(before, e.key) ? Kind::Stay : Kind::Enter;
    deliver(kind, e.pair.a, e.pair.b);
    deliver(kind, e.pair.b, e.pair.a);
  }
  enum class Touch { Enter, Exit };
  auto send = [](Touch kind, const ContactInfo& t, const Ref<Collider>& self, const Ref<Collider>& other,
                 Vec3 normal) {
    Collider* s = self.get();
    Collider* o = other.get();
    if (!s || !o) return;
    Collision c;
    c.collider = o;
    c.gameObject = &o->gameObject();
    c.rigidbody = o->attachedRigidbody();
    c.point = t.point;  // an exit tells where the two last touched
    c.normal = normal;
    const Vec3 vo = c.rigidbody ? c.rigidbody->GetPointVelocity(t.point) : Vec3(0);
    const Vec3 vs = s->attachedRigidbody() ? s->attachedRigidbody()->GetPointVelocity(t.point) : Vec3(0);
    c.relativeVelocity = vo - vs;
    const auto [own, bodyObj] = receiversOf(*s);
    if (GameObject* g = own.get()) kind == Touch::Enter ? g->dispatchCollisionEnter(c) : g->dispatchCollisionExit(c);
    if (GameObject* g = bodyObj.get(); g && other.get())
      kind == Touch::Enter ? g->dispatchCollisionEnter(c) : g->dispatchCollisionExit(c);
  };
  // Bullet's normal points from B towards A.
  for (const ContactInfo& t : contactsBefore)
    if (!holds(contactsNow, t.key)) {
      send(Touch::Exit, t, t.a, t.b, t.normalOnB);
      send(Touch::Exit, t, t.b, t.a, -t.normalOnB);
    }
  for (const ContactInfo& t : contactsNow)
    if (!holds(contactsBefore, t.key)) {
      send(Touch::Enter, t, t.a, t.b, t.normalOnB);
      send(Touch::Enter, t, t.b, t.a, -t.normalOnB);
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
