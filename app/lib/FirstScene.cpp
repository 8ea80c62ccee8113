#include "app/lib/FirstScene.h"

#include "ads/GoogleAdMobController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "session/Scenes.h"

namespace cb {

std::string loadFirstScene(Engine& engine, const std::string& name) {
  std::string err = engine.scenes().loadNow(name);
  if (err.empty() && name != scenes::Splash && !GoogleAdMobController::_instance)
    InstantiatePrefab("ads/ad_controller");
  return err;
}

}  // namespace cb
