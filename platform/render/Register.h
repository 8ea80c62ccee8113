#pragma once
namespace cb {
class TypeRegistry;
/// Registers the render components (meshes, cameras, lights).
void registerRenderTypes(TypeRegistry& r);
}  // namespace cb
