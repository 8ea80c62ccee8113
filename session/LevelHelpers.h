#pragma once
// Small helpers shared by the level scene's controller and its panels.
#include "platform/core/GameObject.h"
#include "session/GameManager.h"

namespace cb::session {

/// Shows or hides an optional scene object; an unset reference is skipped.
inline void setActive(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

/// The game runs in viewer (headset) mode.
inline bool vr() { return GameManager::Instance().isVRmode; }

}  // namespace cb::session
