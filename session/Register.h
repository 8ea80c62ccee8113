#pragma once
namespace cb {
class TypeRegistry;
/// Registers the session subsystem's component types.
void registerSessionTypes(TypeRegistry& r);
}  // namespace cb
