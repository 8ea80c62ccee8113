/*
 * Flips the ghost option in the shared game configuration and keeps the check mark in step with
 * it, when enabled as well as after a toggle.
 */
#include "vehicle/GhostSwitch.h"

#include <spdlog/spdlog.h>

#include "platform/core/Config.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "session/GameManager.h"

namespace cb {

void GhostSwitch::OnEnable() {
  if (GameManager::Instance().isVRmode) {
    gameObject().SetActive(false);
    return;
  }
  show();
}

void GhostSwitch::Toggle() {
  GameConfig c = gameConfig();
  c.ghostShow = !c.ghostShow;
  // The configuration is replaced before the mark is refreshed, because show() reads it back from
  // gameConfig(); saving comes last, so a failed write still leaves the new setting in force.
  setGameConfig(c);
  show();
  const auto& file = configFilePath();
  if (file.empty()) return;  // tests, and runs that found no data folder
  if (std::string err = saveConfigFile(file, c); !err.empty())
    spdlog::warn("GhostSwitch: the ghost setting applies to this run only: {}", err);
}

void GhostSwitch::show() {
  if (GameObject* g = check.get(); g && g->activeSelf() != gameConfig().ghostShow) g->SetActive(gameConfig().ghostShow);
}

void GhostSwitch::describe(TypeBuilder<GhostSwitch>& d) {
  d.field("check", &GhostSwitch::check, "shown while the ghost is on");
  d.method("Toggle", &GhostSwitch::Toggle);
}

}  // namespace cb
