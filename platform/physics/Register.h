#pragma once
namespace cb {
class TypeRegistry;
/// Rigidbody, the colliders, WheelCollider, CharacterController; and a
/// physics world for every engine made from now on.
void registerPhysicsTypes(TypeRegistry& r);
}  // namespace cb
