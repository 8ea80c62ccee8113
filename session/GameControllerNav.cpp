// Leaving and restarting a level: pause and resume, restart, next level, main
// menu and the viewer-mode reloads. Every wait here is in real time, because a
// finished level has frozen game time.
#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "session/RoutePort.h"
#include "session/Scenes.h"

namespace cb {
namespace {
using session::setActive;
using session::vr;
}  // namespace

void GameController::resetViolations() {
  RoutePort::get().resetViolations();
}

// The body is sought on the bus itself first, then among its children. Releasing sets the
// constraints to none, so any the body had before the freeze are not restored.
void GameController::freezeBus(bool frozen) {
  GameObject* bus = selectedBus();
  if (!bus) return;
  Rigidbody* body = bus->GetComponent<Rigidbody>();
  if (!body) body = bus->GetComponentInChildren<Rigidbody>(true);
  if (body)
    body->setConstraints(frozen ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None);
}

void GameController::closeActiveResult() {
  // Only the first open result panel is closed.
  for (const Ref<GameObject>* p :
       {&gamepopup.levelComplete, &gamepopup.levelFailed, &gamepopup.gameComplete_}) {
    if (*p && (*p)->activeSelf()) {
      closePanel(p->get());
      return;
    }
  }
}

// The flag set here outlasts the panel: LoadingPlusScene and RestartLoadingPlusScene request their
// interstitial only while it is set, so leaving from the pause panel brings an ad.
void GameController::GamePaused() {
  isPaused = true;
  setActive(gameObjs.screenControls, false);
  if (!vr()) {
    ShowAds(AdsType::showBigBanner);
    ShowAds(AdsType::hideRTopBanner);
  }
  CloseMiniMap();
  pauseAudio(true);
  // Traffic and animations go on; only the bus stands still.
  freezeBus(true);
  gamepopup.levelPausedPopUp();
}

// Only the panel and the buttons change at once; sound and bus are held until
// ResumeLoadingPlusScene has finished the ad break.
void GameController::GameResume() {
  if (!vr()) setActive(gameObjs.screenControls, true);
  gamepopup.levelPausedPopUpOff();
  StartCoroutine(ResumeLoadingPlusScene(AdsType::intertitial));
}

// Resumes play after about 0.8 seconds, or 4.3 when an interstitial is ready. The loading panel
// covers the scene throughout.
Routine GameController::ResumeLoadingPlusScene(AdsType type) {
  setActive(gamepopup.loading_, true);
  ShowAds(AdsType::hideBigBanner);
  co_await WaitRealtime(0.3f);
  ShowAds(type);
  co_await WaitRealtime(0.5f);
  OnMiniMap();
  isPaused = false;
  if (interReady()) co_await WaitRealtime(3.5f);
  if (!vr()) ShowAds(AdsType::showRTopBanner);
  setActive(gamepopup.loading_, false);
  pauseAudio(false);
  // Released last, so the bus cannot move while the loading panel or an ad hides the road.
  freezeBus(false);
  // A level that has already ended keeps its stopped clock.
  if (!finished()) Time::setTimeScale(1.f);
}

// Clears the old run, then reloads. Viewer mode takes the plain timed load of the career scene;
// otherwise the active scene is reloaded by name, so parking restarts as parking.
void GameController::GameRestart() {
  resetViolations();
  closeActiveResult();
  setActive(cameraObjs.rccCamera, false);
  if (GameObject* bus = selectedBus()) bus->SetActive(false);
  if (vr()) {
    StartCoroutine(VRmodeLoadScene());
  } else {
    ShowAds(AdsType::hideBigBanner);
    StartCoroutine(RestartLoadingPlusScene(AdsType::intertitial, SceneManager::GetActiveSceneName()));
  }
}

void GameController::NextLevel() {
  GameManager& gm = GameManager::Instance();
  if (levelNo >= 0 && levelNo < static_cast<int>(levels.size()))
    setActive(levels[levelNo].LevelObj, false);
  if (!vr()) ShowAds(AdsType::hideBigBanner);
  // After the last career level there is no next one: the game-complete
  // panel leads back to the menu, and the career starts again at level 1.
  const bool pastLast = !gm.isParkingMode && gm.CLevel + 1 >= static_cast<int>(levels.size());
  if (gm.isParkingMode)
    gm.PLevel += 1;
  else if (pastLast) {
    spdlog::info("GameController: last level finished, back to the first level");
    gm.CLevel = 0;
  } else
    gm.CLevel += 1;
  if (gamepopup.levelComplete && gamepopup.levelComplete->activeSelf())
    closePanel(gamepopup.levelComplete.get());
  if (pastLast && gamepopup.gameComplete_ && gamepopup.gameComplete_->activeSelf())
    closePanel(gamepopup.gameComplete_.get());
  setActive(cameraObjs.rccCamera, false);
  if (GameObject* bus = selectedBus()) bus->SetActive(false);
  // The ended level stopped game time; it must run again before the next scene starts.
  Time::setTimeScale(1.f);
  // Viewer mode is tested first, so there the last level leads to the career scene at level 1 and
  // not to the menu.
  if (vr())
    StartCoroutine(VRmodeLoadScene());
  else if (pastLast)
    StartCoroutine(LoadingPlusScene(AdsType::intertitial, scenes::Menu));
  else
    StartCoroutine(LoadingPlusScene(AdsType::intertitial, gm.isParkingMode ? scenes::Parking : scenes::Career));
}

void GameController::MainMenu() {
  Time::setTimeScale(1.f);
  if (GameObject* bus = selectedBus()) bus->SetActive(false);
  setActive(cameraObjs.rccCamera, false);
  resetViolations();
  closeActiveResult();
  StartCoroutine(LoadingPlusScene(AdsType::intertitial, scenes::Menu));
}

// Names the career scene outright, where GameRestart reloads whichever scene is active.
void GameController::gameRestartVR() {
  resetViolations();
  StartCoroutine(RestartLoadingPlusScene(AdsType::intertitial, scenes::Career));
}

void GameController::mainMenuVR() {
  resetViolations();
  StartCoroutine(RestartLoadingPlusScene(AdsType::intertitial, scenes::Menu));
}

void GameController::GameStart() { SceneManager::LoadScene(scenes::Career); }

// Without an ad controller it ends right after the request, skipping both the wait and the banner.
Routine GameController::LoadingPlusInterstitial() {
  co_await NextFrame();
  spdlog::info("InterStitial LoadingPlusInterstitial");
  ShowAds(AdsType::intertitial);
  if (!adsPresent()) co_return;
  if (interReady()) co_await WaitRealtime(3.5f);
  if (!vr()) ShowAds(AdsType::showBigBanner);
}

// The scene name is taken by value because the routine outlives the call that starts it; a
// reference to a caller's temporary would dangle after the first wait. Loading starts after 1
// second, or 4.5 with an interstitial ready.
Routine GameController::LoadingPlusScene(AdsType type, std::string sceneName) {
  gamepopup.loadingPopUp();
  ShowAds(AdsType::hideBigBanner);
  co_await WaitRealtime(0.5f);
  // The flag must be read before it is cleared below, or the ad would never be requested.
  if (isPaused) ShowAds(type);
  co_await WaitRealtime(0.5f);
  isPaused = false;
  if (interReady()) co_await WaitRealtime(3.5f);
  if (!vr()) ShowAds(AdsType::hideRTopBanner);
  // The banner follows the destination: the menu has its own, and every other scene gets the
  // driving one.
  ShowAds(sceneName == scenes::Menu ? AdsType::showMTopBanner : AdsType::showRTopBanner);
  SceneManager::LoadSceneAsync(sceneName);
}

// The shorter way out: 0.5 seconds, or 4 with an interstitial ready. It does not hide the big
// banner, so GameRestart and EventGameRestart do that before starting it.
Routine GameController::RestartLoadingPlusScene(AdsType type, std::string sceneName) {
  gamepopup.loadingPopUp();
  co_await WaitRealtime(0.5f);
  if (isPaused) ShowAds(type);
  if (interReady()) co_await WaitRealtime(3.5f);
  if (!vr()) ShowAds(AdsType::showRTopBanner);
  isPaused = false;
  SceneManager::LoadSceneAsync(sceneName);
}

// Has no ads and no loading panel, just a fixed wait. The scene is always the career one, so the
// caller must have set the level in the session state first.
Routine GameController::VRmodeLoadScene() {
  co_await WaitRealtime(5.f);
  SceneManager::LoadScene(scenes::Career);
}

}  // namespace cb
