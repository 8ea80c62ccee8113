#pragma once
namespace cb {
class TypeRegistry;
/// CarController, CarTouchButton, CarCamera.
void registerCarTypes(TypeRegistry& r);
/// The control mode and tilt sensitivity back to their defaults (the
/// steering wheel's axis is wiring, not state: it stays).
void resetCarState();
}  // namespace cb
