#pragma once
namespace cb {
class TypeRegistry;
/// CarController, CarTouchButton, CarCamera.
void registerCarTypes(TypeRegistry& r);
}  // namespace cb
