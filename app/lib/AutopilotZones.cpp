/*
 * Turns the box colliders of zone objects into flat ground boxes and keeps them sorted by zone id.
 * A lookup finds the entry first, trying the slot after the last one used before a binary search,
 * then the collider, and last compares pose stamp, collider, centre and size with the kept ones.
 * Only a difference there leads to the full computation again.
 */
#include "app/lib/AutopilotZones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace cb::autopilot {
namespace {

Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

// Index in the high half, gen in the low: index 1 with gen 2 gives 0x100000002, so entries sort by
// index first.
uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::optional<GroundBox> groundBoxOf(GameObject* zone) {
  auto* bc = zone ? zone->GetComponent<BoxCollider>() : nullptr;
  if (!bc) return std::nullopt;
  const Transform& t = zone->transform();
  const Vec3 c = t.TransformPoint(bc->center()), s = t.lossyScale() * bc->size(), r = t.right();
  const Vec2 ax = ground(r);
  if (glm::length(ax) < 1e-4f) return std::nullopt;
  return GroundBox{ground(c), glm::normalize(ax), {std::fabs(s.x) * 0.5f, std::fabs(s.z) * 0.5f}};
}

std::optional<GroundBox> ZoneBoxes::of(GameObject* zone) {
  if (!zone) return std::nullopt;
  const uint64_t k = key(zone->id());
  size_t at = next_;
  // The guess can be stale after a clear or an insert, hence the bound and id checks.
  if (at >= kept_.size() || key(kept_[at].zone) != k) {
    auto it = std::lower_bound(kept_.begin(), kept_.end(), k, [](const Kept& e, uint64_t v) { return key(e.zone) < v; });
    if (it == kept_.end() || key(it->zone) != k) it = kept_.insert(it, Kept{zone->id(), {}, 0, {}, {}, std::nullopt, {}, UINT64_MAX});
    at = static_cast<size_t>(it - kept_.begin());
  }
  next_ = at + 1;
  // Taken after the insert, which can move the entries.
  Kept& e = kept_[at];
  BoxCollider* bc = nullptr;
  if (e.foundIn == GameObject::structureVersion()) {
    bc = static_cast<BoxCollider*>(Object::resolve(e.found));
  } else {
    bc = zone->GetComponent<BoxCollider>();
    e.found = bc ? bc->id() : ObjectId{};
    e.foundIn = GameObject::structureVersion();
  }
  if (!bc) return std::nullopt;
  const uint64_t stamp = zone->transform().worldStamp();
  if (e.stamp != stamp || e.collider != bc->id() || !sameBits(e.center, bc->center()) || !sameBits(e.size, bc->size())) {
    e.collider = bc->id();
    e.stamp = stamp;
    e.center = bc->center();
    e.size = bc->size();
    e.box = groundBoxOf(zone);
    ++remade_;
  }
  return e.box;
}

}  // namespace cb::autopilot
