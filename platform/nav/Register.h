#pragma once
namespace cb {
class TypeRegistry;
/// Navigation types: NavMeshSurface.
void registerNavTypes(TypeRegistry& r);
}  // namespace cb
