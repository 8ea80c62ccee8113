#pragma once
namespace cb {
class TypeRegistry;
/// The bus model's components and the on-screen wheel; points the car
/// package's steering-wheel mode at the shared steering axis.
void registerVehicleTypes(TypeRegistry& r);
/// The bus statics: the brake flags and the cockpit's hood flag.
void resetVehicleState();
}  // namespace cb
