/*
 * Sets the backdrop's active state from the active scene's name on each update, and does nothing
 * while the reference resolves to no object.
 */
#include "ads/TopRightBannerBg.h"

#include "platform/core/Describe.h"
#include "platform/core/SceneManager.h"
#include "session/Scenes.h"

namespace cb {

void TopRightBannerBg::Update() {
  GameObject* g = bg.get();
  if (!g) return;
  const std::string scene = SceneManager::GetActiveSceneName();
  g->SetActive(scene == scenes::Career || scene == scenes::Parking);
}

void TopRightBannerBg::describe(TypeBuilder<TopRightBannerBg>& d) {
  d.field("bg", &TopRightBannerBg::bg, "backdrop behind the top-right banner");
}

}  // namespace cb
