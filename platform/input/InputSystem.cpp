/*
 * Passes the engine's end-of-frame call on to Input's static state.
 */
#include "platform/input/InputSystem.h"

#include "platform/input/Input.h"

namespace cb {

void InputSystem::endFrame() { Input::endFrame(); }

}  // namespace cb
