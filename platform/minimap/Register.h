#pragma once
namespace cb {
class TypeRegistry;
/// Registers the minimap's component types.
void registerMinimapTypes(TypeRegistry& r);
}  // namespace cb
