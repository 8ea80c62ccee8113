#include "platform/anim/Register.h"

#include "platform/anim/Animator.h"
#include "platform/core/Describe.h"

namespace cb {

void registerAnimTypes(TypeRegistry& r) { r.add<Animator>("Animator"); }

}  // namespace cb
