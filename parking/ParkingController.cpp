/*
 * Starts a parking level in two stages and forwards two buttons to the chosen bus. ParkingModeOn
 * settles the level index from the session's PLevel and shows the level; SetParkingMode then
 * waits, brings in the bus, copies the level's settings into the GameController beside it, waits
 * again and calls SetLevel. The session's bus number picks the bus throughout.
 */
#include "parking/ParkingController.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "parking/PlayerParkingMode.h"
#include "session/GameController.h"
#include "session/GameManager.h"

namespace cb {
namespace {
void setActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
}  // namespace

GameController* ParkingController::controller() { return gameObject().GetComponent<GameController>(); }

// Null without a controller or when the bus number is outside buses_; callers test the result and
// then do nothing.
GameObject* ParkingController::selectedBus() {
  GameController* gc = controller();
  const int n = GameManager::Instance().bus.number;
  if (!gc || n < 0 || n >= static_cast<int>(gc->buses_.size())) return nullptr;
  return gc->buses_[static_cast<size_t>(n)].get();
}

void ParkingController::ParkingModeOn() {
  GameController* gc = controller();
  if (!gc) {
    spdlog::error("ParkingController: no GameController beside it");
    return;
  }
  GameManager& gm = GameManager::Instance();
  Time::setTimeScale(1.f);
  setActive(gc->gamepopup.loading_.get(), true);
  // The level after the last one (PLevel 5) and anything beyond play the last.
  if (gm.PLevel < 0) gm.PLevel = 0;
  // The clamped value goes back into PLevel because SetParkingMode reads PLevel again after its
  // wait. For example, PLevel 5 gives levelNo 4 and PLevel 4, and -1 gives 0 for both.
  if (gm.PLevel <= kLastLevel) {
    gc->levelNo = gm.PLevel;
  } else {
    gc->levelNo = kLastLevel;
    gm.PLevel = kLastLevel;
  }
  // The levels list can be shorter than kLastLevel + 1, so the index is checked before it is used
  // here and in the coroutine.
  if (gc->levelNo >= static_cast<int>(gc->levels.size())) {
    spdlog::error("ParkingController: the scene has no parking level {}", gc->levelNo);
    return;
  }
  setActive(gc->levels[static_cast<size_t>(gc->levelNo)].LevelObj.get(), true);
  // Bus 0 is hidden only when another bus is selected; the selected one is switched on later,
  // after cameraDelay.
  if (gm.bus.number != 0 && !gc->buses_.empty()) setActive(gc->buses_[0].get(), false);
  StartCoroutine(SetParkingMode());
}

// Must be started through ParkingModeOn: the controller and level index are used here without a
// further check.
Routine ParkingController::SetParkingMode() {
  GameController* gc = controller();
  GameManager& gm = GameManager::Instance();
  setActive(gc->cameraObjs.rccCamera.get(), true);
  co_await Wait(cameraDelay);

  if (GameObject* bus = selectedBus()) {
    bus->SetActive(true);
    if (bus->childCount() > 0) bus->child(0)->SendMessage("SetBusProperties", {}, false);
  }
  setActive(gc->gameObjs.screenControls.get(), false);
  gc->ShowAds(AdsType::showRTopBanner);
  setActive(gc->gamepopup.loading_.get(), false);
  gc->levelNo = gm.PLevel;
  const Levels& lv = gc->levels[static_cast<size_t>(gc->levelNo)];
  gc->isInstruction = lv.isInstruction;
  AudioListener::pause = false;
  setActive(lv.LevelObj.get(), true);
  gc->SetBusPosition();
  gc->isTime = lv.isTime;
  if (gc->isTime) setActive(gc->gameObjs.timeObj.get(), true);
  gc->timer_ = lv.maxTime_;
  // The timer value is copied for every level, but its text is written only for a timed one.
  if (gc->isTime && gc->textObj.timeTxt) gc->textObj.timeTxt->text = GameController::TimerText(gc->timer_);
  gc->Objectives_ = lv.Objectives_;
  if (gc->textObj.instruction_) gc->textObj.instruction_->text = lv.instructionText_;
  // With three names, levels 0 to 2 set the strip and level 3 leaves its text alone.
  if (courseTxt && gc->levelNo < static_cast<int>(courseNames.size()))
    courseTxt->text = courseNames[static_cast<size_t>(gc->levelNo)];
  gc->isSignal = lv.isSignal;
  gc->reward_ = lv.reward_;
  if (gm.isMusic && gc->sounds.bgSound) gc->sounds.bgSound->Play();
  spdlog::info("Parking level {} started: reward {}", gc->levelNo + 1, gc->reward_);
  co_await Wait(layoutDelay);

  gc->SetLevel(gc->levelNo);
}

void ParkingController::RespawnFunc() {
  if (GameObject* bus = selectedBus())
    if (auto* p = bus->GetComponent<PlayerParkingMode>()) p->ReSpawnBtn();
}

void ParkingController::SkipCutScene() {
  if (GameObject* bus = selectedBus())
    if (auto* p = bus->GetComponent<PlayerParkingMode>()) p->GameCompleteBtn();
}

void ParkingController::describe(TypeBuilder<ParkingController>& d) {
  d.field("cameraDelay", &ParkingController::cameraDelay, "seconds before the bus appears");
  d.field("layoutDelay", &ParkingController::layoutDelay, "seconds before the instruction");
  d.field("courseTxt", &ParkingController::courseTxt, "the HUD strip naming the course");
  d.field("courseNames", &ParkingController::courseNames, "the strip's text for each course");
  d.method("ParkingModeOn", &ParkingController::ParkingModeOn);
  d.method("RespawnFunc", &ParkingController::RespawnFunc);
  d.method("SkipCutScene", &ParkingController::SkipCutScene);
}

}  // namespace cb
