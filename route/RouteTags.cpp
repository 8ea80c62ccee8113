/*
 * Answers questions about a touching collider from its object, its parents or its physics body. A
 * null collider gives false or zero, so trigger handlers can pass on what they receive unchecked.
 */
#include "route/RouteTags.h"

#include <glm/geometric.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

bool colliderHasTag(const Collider* c, const std::string& tag) {
  if (!c) return false;
  if (c->gameObject().tag == tag) return true;
  const Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject().tag == tag;
}

bool colliderTaggedUp(const Collider* c, const std::string& tag) {
  if (!c) return false;
  // Climbs the object tree, whereas colliderHasTag looks only at the object and its body.
  for (const GameObject* g = &c->gameObject(); g; g = g->parent())
    if (g->tag == tag) return true;
  return false;
}

bool isBusBodyCollider(const Collider* c) { return c && c->gameObject().name == kBusBodyColliderName; }

float colliderSpeed(const Collider* c) {
  const Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  return rb ? glm::length(rb->velocity()) : 0.f;
}

void setChildActive(GameObject* parent, size_t index, bool on) {
  if (parent && index < parent->childCount()) parent->child(index)->SetActive(on);
}

}  // namespace cb
