// The event route: its set-up, the stop count and the one ending, paid with
// a fixed reward less the route's penalties.
#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/minimap/MiniMap.h"
#include "platform/physics/Collider.h"
#include "platform/store/Prefs.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "session/RoutePort.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {
namespace {
using session::setActive;

// Opens all three parts of a stop: the object, its box collider and its first child. Activating
// the object alone would leave a disabled collider or a hidden child as it was.
void openStop(GameObject* stop) {
  if (!stop) return;
  stop->SetActive(true);
  if (auto* box = stop->GetComponent<BoxCollider>()) box->setEnabled(true);
  if (stop->childCount() > 0) stop->child(0)->SetActive(true);
}
}  // namespace

// Prepares the scene behind the loading panel and leaves opening the first stop to NewEventStart,
// 1.2 seconds later. The count is reset here because NewEventStart uses it to pick the open stop.
void GameController::eventSetUp() {
  GameManager& gm = GameManager::Instance();
  gm.isEvent = true;
  gm.isParkingMode = false;
  if (gm.isVRmode) {
    SetVrMode();
    setActive(gameObjs.MinimapCanvasForVr, true);
  } else {
    setActive(cameraObjs.VRcamera, false);
    setActive(cameraObjs.rccCamera, true);
  }
  // The full reward is set before the route starts; penalties lower this field on the way, and
  // EventGameComplete pays what is left.
  reward_ = kEventReward;
  setActive(gamepopup.loading_, true);
  setActive(events.eventObj, true);
  Time::setTimeScale(1.f);
  isTime = false;   // the route has no time limit
  isSignal = true;  // red lights and crashes cost coins on the way
  events.count = 0;
  // Model 0 is hidden when another bus is chosen, so that it does not stand beside the chosen one.
  if (gm.bus.number != 0 && !buses_.empty()) setActive(buses_[0], false);
  activateChosenBus();
  if (gm.isMusic && sounds.bgSound) sounds.bgSound->Play();
  spdlog::info("Event route set up: {} stops, reward {}", events.points.size(), reward_);
  // The method is named by a string, so renaming it means changing this text too.
  Invoke("NewEventStart", 1.2f);
}

void GameController::NewEventStart() {
  Objectives_ = kEventStops;
  setActive(events.level, true);
  RoutePort::get().setEventPickUp(true);
  // A short route is logged but not refused; the size checks here and in CheckEventObjectives keep
  // the index inside the list.
  if (events.points.size() < static_cast<size_t>(kEventStops))
    spdlog::error("GameController: the event route has {} stops, {} needed", events.points.size(), kEventStops);
  // Only the stop being served is open.
  for (size_t i = 0; i < events.points.size(); ++i)
    if (i != static_cast<size_t>(events.count)) setActive(events.points[i], false);
  if (events.count < static_cast<int>(events.points.size())) openStop(events.points[events.count].get());
  setActive(gameObjs.screenControls, true);
  spdlog::info("Event started: stop 1 of {}", Objectives_);
}

// Serves one stop: closes the current one, advances the count, then opens the next. The first
// report closes points[0] and opens points[1]; the eighth closes points[7], brings the count to 8
// and ends the event without opening anything.
void GameController::CheckEventObjectives() {
  // Reports after the ending are dropped, and so are those made while Objectives_ is still its
  // default 0, before NewEventStart has run.
  if (finished_ || events.count >= Objectives_) return;
  if (events.count < static_cast<int>(events.points.size())) setActive(events.points[events.count], false);
  events.count += 1;
  spdlog::info("Event stop {} of {} served", events.count, Objectives_);
  if (events.count == Objectives_) {
    EventGameComplete();
    return;
  }
  if (events.count < static_cast<int>(events.points.size())) openStop(events.points[events.count].get());
}

void GameController::EventGameComplete() {
  if (finished_) return;
  finishLevel();
  ShowAds(AdsType::hideRTopBanner);
  ShowAds(AdsType::showBigBanner);
  OtherSound(0);
  pauseAudio(true);
  CloseMiniMap();
  setActive(gameObjs.screenControls, false);
  // Kept apart because reward_ becomes the new balance below, while the panel still needs the
  // route's own pay. With 100 coins of penalties, 400 are earned: a balance of 1000 becomes 1400
  // and the panel shows a penalty of 100.
  const int earned = reward_;
  const int balance = keys::SaturatedCoins(keys::ReadCoins(), earned);
  Prefs::SetInt(keys::Coins, balance);
  reward_ = balance;
  // The panel tells the player what the route paid and what it cost.
  textObj.SetRewardtxt(earned);
  textObj.SetPenaltytxt(std::max(0, kEventReward - earned));
  textObj.SetTotalCoins(balance);
  resetViolations();
  // An empty level list would satisfy the first test for any levelNo from 0 up, so it is excluded
  // and gets the ordinary level-complete panel.
  if (levelNo >= static_cast<int>(levels.size()) && !levels.empty())
    setActive(gamepopup.gameComplete_, true);
  else
    setActive(gamepopup.levelComplete, true);
  spdlog::info("Event complete: {} coins paid, balance {}", earned, balance);
}

// The interstitial passed on is requested only if isPaused is set, so a restart from the result
// panel can go without one.
void GameController::EventGameRestart() {
  ShowAds(AdsType::hideBigBanner);
  resetViolations();
  StartCoroutine(RestartLoadingPlusScene(AdsType::intertitial, scenes::Event));
}

}  // namespace cb
