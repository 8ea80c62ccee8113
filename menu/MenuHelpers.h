#pragma once
// Small helpers shared by the menu's components.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "session/LevelRecords.h"

namespace cb::menus {

inline void setActive(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
inline bool activeInScene(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
/// Shows or hides a panel through its panel animator (at once without one).
inline void show(const Ref<GameObject>& g) { openPanel(g.get()); }
inline void hide(const Ref<GameObject>& g) { closePanel(g.get()); }

}  // namespace cb::menus
