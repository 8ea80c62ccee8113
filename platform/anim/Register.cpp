/*
 * Puts Animator and ScaleTween into the given type registry, each under its class name.
 */
#include "platform/anim/Register.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/core/Describe.h"

namespace cb {

void registerAnimTypes(TypeRegistry& r) { r.add<Animator>("Animator");
  r.add<ScaleTween>("ScaleTween"); }

}  // namespace cb
