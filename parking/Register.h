#pragma once
namespace cb {
class TypeRegistry;
/// Registers the parking mode's component types.
void registerParkingTypes(TypeRegistry& r);
}  // namespace cb
