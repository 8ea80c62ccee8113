#pragma once
// How route components recognise what touched them. The bus is one physics
// body made of several colliders (body, door trigger, front sensor); its root
// carries the tag "Player", so a collider counts as the bus when it or the
// body it belongs to is tagged so.
#include <string>

namespace cb {

class Collider;
class GameObject;

inline constexpr const char* kBusBodyColliderName = "ve_Bus_SP_collider_base";

/// The collider's own object or its body's object has `tag`.
bool colliderHasTag(const Collider* c, const std::string& tag);
/// The collider's object or one of its parents has `tag` (traffic cars carry
/// their tag on the root, their colliders below).
bool colliderTaggedUp(const Collider* c, const std::string& tag);
/// The collider is the bus body's own one (kBusBodyColliderName).
bool isBusBodyCollider(const Collider* c);
/// Magnitude of the velocity of the body the collider belongs to; 0 without one.
float colliderSpeed(const Collider* c);
/// Activates or deactivates a child by index when it exists.
void setChildActive(GameObject* parent, size_t index, bool on);

}  // namespace cb
