#pragma once
// Reading and writing one number field of a component of another subsystem
// through its registered description (a slider's or scrollbar's "value"),
// so the level code does not depend on that subsystem's headers.
#include <optional>
#include <string>

namespace cb {

class Component;
class GameObject;

/// The number in field `field` of `c`, or nothing when `c` is null or has no
/// such numeric field.
std::optional<float> getNumberField(const Component* c, const std::string& field);
/// Sets it; false when there is no such field or it does not take a number.
bool setNumberField(Component* c, const std::string& field, float value);
/// The first component of `g` that has a numeric field `field`.
Component* componentWithField(const GameObject* g, const std::string& field);

}  // namespace cb
