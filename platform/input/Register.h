#pragma once
namespace cb {
class TypeRegistry;
/// Gives every engine made from now on its input system.
void registerInputTypes(TypeRegistry& r);
}  // namespace cb
