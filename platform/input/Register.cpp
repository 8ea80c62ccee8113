#include "platform/input/Register.h"

#include <memory>

#include "platform/input/InputSystem.h"

namespace cb {

void registerInputTypes(TypeRegistry&) {
  Engine::addStandardSystem("input", [](Engine&) { return std::make_unique<InputSystem>(); });
}

}  // namespace cb
