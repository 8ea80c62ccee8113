#include "app/lib/FirstScene.h"

#include <chrono>

#include "ads/GoogleAdMobController.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "session/Scenes.h"

namespace cb {

std::string loadFirstScene(Engine& engine, const std::string& name) {
  std::string err = engine.scenes().loadNow(name);
  if (err.empty() && name != scenes::Splash && !GoogleAdMobController::_instance) {
    InstantiatePrefab("ads/ad_controller");
    // The splash and the menu give the analytics check seconds to answer
    // before a level reports its start; a run that starts in the scene
    // itself asks now and waits for the answer (the SDK answers at once),
    // so a level started directly reports "LevelStart_" as any other.
    if (GoogleAdMobController* ads = GoogleAdMobController::_instance.get()) {
      // The menu's top banner shows in the menu and the event route; a level
      // entered from the menu has it hidden, and so has one started here.
      ads->topBannerAtLaunch = name == scenes::Menu || name == scenes::Event;
      ads->BeginAnalytics();
      analytics::Analytics::waitForChecks(std::chrono::seconds(2));
    }
  }
  return err;
}

}  // namespace cb
