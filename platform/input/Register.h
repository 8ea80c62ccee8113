#pragma once
namespace cb {
class TypeRegistry;
/// Gives every engine made from now on its input system.
void registerInputTypes(TypeRegistry& r);
/// Clears the input statics: keys, pointer, axes, overrides, pads.
void resetInputState();
}  // namespace cb
