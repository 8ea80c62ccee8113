#pragma once
namespace cb {
class TypeRegistry;
/// Registers the menu scene's components.
void registerMenuTypes(TypeRegistry& r);
}  // namespace cb
