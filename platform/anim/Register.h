#pragma once
namespace cb {
class TypeRegistry;
/// Registers the animation component types (Animator).
void registerAnimTypes(TypeRegistry& r);
}  // namespace cb
