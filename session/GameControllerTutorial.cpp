// The tutorial's set-up: the career scene without a level, the bus at the
// tutorial's start and the tutorial object running its steps.
#include <spdlog/spdlog.h>

#include "platform/core/Time.h"
#include "platform/minimap/MiniMap.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"

namespace cb {
namespace {
using session::setActive;
}  // namespace

void GameController::tutorialSetUp() {
  GameManager& gm = GameManager::Instance();
  inTutorial_ = true;
  gm.isVRmode = false;  // the tutorial teaches the on-screen cockpit
  setActive(gameObjs.MinimapCanvasForVr, false);
  setActive(cameraObjs.VRcamera, false);
  setActive(cameraObjs.rccCamera, true);
  setActive(gamepopup.loading_, true);
  isTime = false;
  isSignal = false;
  // The chosen bus drives the tutorial, in its parts; no level is laid out.
  if (gm.bus.number != 0 && !buses_.empty()) setActive(buses_[0], false);
  activateChosenBus();
  CloseMiniMap();
  setActive(gameObjs.tutorial_, true);
  Time::setTimeScale(1.f);
  gm.canPause = true;
  spdlog::info("Tutorial set up");
}

}  // namespace cb
