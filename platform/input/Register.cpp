/*
 * Connects input to the engine through a factory that makes an InputSystem, and forwards resets to
 * Input.
 */
#include "platform/input/Register.h"

#include <memory>

#include "platform/input/InputSystem.h"

#include "platform/input/Input.h"

namespace cb {

void registerInputTypes(TypeRegistry&) {
  Engine::addStandardSystem("input", [](Engine&) { return std::make_unique<InputSystem>(); });
}

void resetInputState() { Input::reset(); }

}  // namespace cb
