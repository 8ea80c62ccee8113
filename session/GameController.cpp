// The level flow: set-up, start-up, instruction, timer, objectives and the
// two endings. Navigation lives in GameControllerNav.cpp, control modes and
// small buttons in GameControllerControls.cpp.
#include "session/GameController.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/minimap/MiniMap.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "session/AdsPort.h"
#include "session/RoutePort.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {
using session::setActive;
bool careerLevel() {
  // A level of the career scene: neither parking nor the event route, which
  // end through their own paths.
  const GameManager& gm = GameManager::Instance();
  return !gm.isParkingMode && !gm.isEvent;
}
}  // namespace

std::string GameController::TimerText(float seconds) {
  // The last frame of a timed level can overshoot below zero; it shows 00:00.
  const float t = std::max(0.f, seconds);
  // Both parts are rounded down: 125.9 seconds gives 2 minutes and 5 seconds, shown as 02:05. From
  // 100 minutes on the text simply grows wider, as %02d sets only a minimum.
  const int minutes = static_cast<int>(std::floor(t / 60.f));
  const int secs = static_cast<int>(std::floor(std::fmod(t, 60.f)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
  return buf;
}

// Brings an index into the list's range: with five entries, 7 becomes 4 and -2 becomes 0, each
// with a warning in the log. An empty list has no valid index and gives -1, so a caller has to
// test for that before indexing. The text in what is used only for the warning.
int GameController::clampedIndex(int index, size_t size, const char* what) const {
  if (size == 0) return -1;
  const int last = static_cast<int>(size) - 1;
  if (index >= 0 && index <= last) return index;
  const int clamped = index < 0 ? 0 : last;
  spdlog::warn("GameController: {} {} is outside 0..{}, using {}", what, index, last, clamped);
  return clamped;
}

// The result is null when the scene has no buses or the chosen slot is empty, and callers test for
// it.
GameObject* GameController::selectedBus() const {
  const int i = clampedIndex(GameManager::Instance().bus.number, buses_.size(), "bus number");
  return i < 0 ? nullptr : buses_[i].get();
}

// Turns the chosen bus on but no other bus off; Start does that for bus 0. The set-up message goes
// to the bus's first child, not to its root. The minimap component is looked up on the parent of
// miniMap_, and it is given a null target when there is no bus.
GameObject* GameController::activateChosenBus() {
  GameObject* bus = selectedBus();
  if (bus) {
    bus->SetActive(true);
    if (bus->childCount() > 0) bus->child(0)->SendMessage("SetBusProperties", {}, false);
  }
  if (gameObjs.miniMap_ && gameObjs.miniMap_->parent())
    if (auto* map = gameObjs.miniMap_->parent()->GetComponent<MiniMap>()) map->target = bus;
  return bus;
}

// The flag belongs to the listener, not to one source, so it silences the whole level. The endings
// set it and LevelStart clears it.
void GameController::pauseAudio(bool paused) { AudioListener::pause = paused; }

bool GameController::adsPresent() const { return AdsPort::get().exists(); }

bool GameController::interReady() const {
  // A missing ad controller has no interstitial ready.
  return adsPresent() && AdsPort::get().IsInterAvailable();
}

// Lets callers that hold only a number give a command; this is the overload that describe
// registers. The cast does not check the range.
void GameController::ShowAds(int type) { ShowAds(static_cast<AdsType>(type)); }

void GameController::ShowAds(AdsType type) {
  if (adsPresent()) AdsPort::get().ShowAds(type);
}

// Set-up -------------------------------------------------------------------------
void GameController::Start() {
  // Chooses one of four ways to begin. Tutorial, event and parking each hand over to their own
  // set-up and return, and only a career level goes on to start LevelStart here. The order
  // matters: a tutorial request gives way to the event scene and to parking, and it is cleared
  // once another mode is taken.
  GameManager& gm = GameManager::Instance();
  testingObjs.SetInspecterValues();
  checkControls();
  isPaused = false;
  gm.isEvent = false;
  finished_ = false;

  // The tutorial is asked for by the menu and stays asked for through a
  // restart, until it is completed or the menu opens again.
  if (gm.isTutorial && gameObjs.tutorial_ && !eventScene() && !gm.isParkingMode) {
    tutorialSetUp();
    return;
  }
  gm.isTutorial = false;
  if (eventScene()) {
    // The event scene's controller carries the route: it is the event, from
    // the menu's event entry or a restart alike.
    eventSetUp();
    return;
  }
  if (gm.isParkingMode) {
    gm.isVRmode = false;
    // The parking set-up belongs to the parking component beside this one.
    gameObject().SendMessage("ParkingModeOn", {}, false);
    return;
  }

  if (gm.isVRmode) {
    SetVrMode();
    setActive(gameObjs.MinimapCanvasForVr, true);
  } else {
    setActive(cameraObjs.VRcamera, false);
  }
  // The time scale is global, and an earlier ending may have left it at 0 through TimeScaleOff.
  Time::setTimeScale(1.f);
  setActive(gamepopup.loading_, true);

  // LevelStart indexes levels without a test of its own, so a career start with an empty list has
  // to stop here.
  levelNo = clampedIndex(gm.CLevel, levels.size(), "career level");
  if (levelNo < 0) {
    spdlog::error("GameController: the scene has no levels");
    return;
  }
  // On the first ten career levels, CLevel 0 to 9, the object two steps above the timer text is
  // hidden.
  if (gm.CLevel <= 9 && textObj.timeTxt) {
    GameObject* p = textObj.timeTxt->gameObject().parent();
    if (p && p->parent()) p->parent()->SetActive(false);
  }
  setActive(levels[levelNo].LevelObj, true);
  // activateChosenBus never turns a bus off, so bus 0 has to go here when another number is
  // chosen. If that number is out of range and clamps back to 0, LevelStart turns bus 0 on again.
  if (gm.bus.number != 0 && !buses_.empty()) setActive(buses_[0], false);
  StartCoroutine(LevelStart());
}

// Starts a level in three steps, each after its own wait: the start is reported, then the bus,
// timer and texts are laid out, then SetLevel deals with the instruction and traffic is switched
// on. The loading panel stays up until the second step. The level's values are copied into members
// here, and later code works on those copies.
Routine GameController::LevelStart() {
  GameManager& gm = GameManager::Instance();
  AdsPort& ads = AdsPort::get();
  if (!gm.isVRmode) setActive(cameraObjs.rccCamera, true);
  co_await Wait(loadingDelay);

  if (adsPresent()) {
    ads.CustomEvent("LevelStart_" + std::to_string(levelNo));
    ads.LevelStart(levelNo);
  }
  co_await Wait(reportDelay);

  if (!gm.isVRmode) ShowAds(AdsType::showRTopBanner);
  setActive(gamepopup.loading_, false);
  activateChosenBus();
  setActive(gameObjs.screenControls, false);

  // Parking has its own level number but indexes the same levels list. The index is worked out
  // again here, after the reports have used the one already in levelNo.
  const int start = gm.isParkingMode ? gm.PLevel : gm.CLevel;
  levelNo = clampedIndex(start, levels.size(), gm.isParkingMode ? "parking level" : "career level");
  const Levels& lv = levels[levelNo];
  isInstruction = lv.isInstruction;
  // With an instruction to show, the minimap waits until that panel is closed.
  if (!isInstruction) OnMiniMap();
  pauseAudio(false);
  RoutePort::get().setPickUp(true);
  setActive(lv.LevelObj, true);
  // Needs levelNo to be final, since the start position is taken from that level.
  SetBusPosition();

  isTime = lv.isTime;
  // Update counts down only while both gm.isTime and isTime are true. VR sets both here; outside
  // VR only isTime is set, so the timer holds at its full value until gm.isTime is true as well.
  if (gm.isVRmode) gm.isTime = isTime;
  if (isTime) setActive(gm.isVRmode ? gameObjs.timeObjVR : gameObjs.timeObj, true);
  timer_ = lv.maxTime_;
  // Before the engine starts the timer shows the whole limit, not 00:00.
  if (isTime && !gm.isVRmode && textObj.timeTxt) textObj.timeTxt->text = TimerText(timer_);
  Objectives_ = lv.Objectives_;
  spdlog::info("Objectives {}", Objectives_);
  if (textObj.instruction_) textObj.instruction_->text = lv.instructionText_;
  if (gm.isVRmode) {
    if (textObj.vrInstruction_) textObj.vrInstruction_->text = lv.instructionText_;
    if (textObj.vrInstruction_1) textObj.vrInstruction_1->text = lv.instructionText_;
  }
  isSignal = lv.isSignal;
  // reward_ starts at the level's full reward. GameComplete shows whatever has gone from it by
  // then as the penalty.
  reward_ = lv.reward_;
  if (gm.isMusic && sounds.bgSound) sounds.bgSound->Play();
  spdlog::info("Level {} started: reward {}, {}", levelNo + 1, reward_,
               isTime ? "time limit " + TimerText(timer_) : std::string("untimed"));
  co_await Wait(layoutDelay);

  SetLevel(levelNo);
  setActive(gameObjs.trafficAI, true);
}

void GameController::SetBusPosition() {
  GameObject* bus = selectedBus();
  if (levelNo < 0 || levelNo >= static_cast<int>(levels.size()) || !bus) return;
  GameObject* start = levels[levelNo].busPosition_.get();
  if (!start) return;
  const Vec3 p = start->transform().position();
  const Vec3 own = bus->transform().position();
  // Only x and z come from the start marker, and the bus keeps its own height: a bus at height 1.2
  // sent to a marker at (40, 0, -15) ends at (40, 1.2, -15). The rotation is copied whole.
  bus->transform().setPosition({p.x, own.y, p.z});
  bus->transform().setRotation(start->transform().rotation());
}

// Instruction ----------------------------------------------------------------------
void GameController::SetLevel(int) {
  // The argument is not used; isInstruction, copied from the level in LevelStart, decides. It is
  // cleared once the panel has been shown, so another call would take the branch without a panel.
  GameManager& gm = GameManager::Instance();
  if (isInstruction) {
    StartCoroutine(InstructionClose(3.f));
    // Freezes the game behind the panel. InstructionClose or InstructionCloseBtn sets the scale
    // back to 1.
    Time::setTimeScale(0.f);
    if (!gm.isParkingMode) CloseMiniMap();
    gamepopup.instructionPopUp();
    if (gm.isVRmode) StartCoroutine(InstructionClose(3.f));
    isInstruction = false;
  } else {
    StartCoroutine(InstructionClose(0.f));
  }
  // Replaces the count LevelStart took from the level, so CheckObjectives has to be called twice
  // to finish.
  Objectives_ = 2;  // every level here is a pick-up and a drop-off
}

// Ends the instruction phase, after 3 seconds when a panel was shown and with no delay when there
// was none. Pausing with the key becomes possible only from here. Outside VR, OffInstruction tells
// whether the panel was already closed through InstructionCloseBtn; if so, the controls and
// minimap have been seen to and are left alone.
Routine GameController::InstructionClose(float wait) {
  co_await Wait(wait);
  GameManager& gm = GameManager::Instance();
  // A level that ended meanwhile keeps its own time scale.
  if (!finished_) Time::setTimeScale(1.f);
  gm.canPause = true;
  if (gm.isVRmode) {
    gamepopup.InstructionOff();
  } else if (!OffInstruction) {
    setActive(gamepopup.Instructions_, false);
    InstructionCloseBtn();
    OnMiniMap();
  }
}

void GameController::InstructionCloseBtn() {
  // Set first, so that an InstructionClose still waiting finds the panel dealt with and does not
  // run this a second time.
  OffInstruction = true;
  if (!finished_) Time::setTimeScale(1.f);
  Invoke("onControlls", 0.3f);
  setActive(gamepopup.Instructions_, false);
  OnMiniMap();
}

void GameController::onControlls() {
  // This runs 0.3 seconds after the panel closes, and a level that ended in between must not get
  // its controls back.
  if (!finished_) setActive(gameObjs.screenControls, true);
}

// Every frame ----------------------------------------------------------------------
void GameController::Update() {
  GameManager& gm = GameManager::Instance();
  // The quick-finish keys end career and parking levels; the event route
  // ends only at its eighth stop, the tutorial in its bay.
  const bool ownEnding = eventScene() || inTutorial_;
  if (!ownEnding && Input::GetKeyDown(KeyCode::C)) GameComplete();
  if (!ownEnding && Input::GetKeyDown(KeyCode::F)) GameOver();

  if (Input::GetKeyDown(KeyCode::Escape) && gm.isVRmode && gm.canPause) {
    // The key toggles: a paused level resumes; a running one pauses. A
    // frozen level (instruction, result) is not the key's to unfreeze.
    if (isPaused)
      GameResume();
    else if (Time::timeScale() == 1.f && !finished_)
      GamePaused();
  }

  // Counting stops for good once finished_ is set. The timer uses scaled frame time, so it also
  // stands still while the time scale is 0.
  if (gm.isTime && isTime && !finished_) {
    timer_ -= Time::deltaTime();
    const std::string text = TimerText(timer_);
    if (gm.isVRmode) {
      if (textObj.timeTxtVR) textObj.timeTxtVR->text = text;
      if (textObj.timeTxtVR1) textObj.timeTxtVR1->text = text;
    } else if (textObj.timeTxt) {
      textObj.timeTxt->text = text;
    }
    // The last step usually overshoots: 0.01 seconds left and a frame of 0.02 give -0.01, which is
    // shown as 00:00 and ends the level in the same frame.
    if (timer_ <= 0.f) {
      GameOver();
      isTime = false;
    }
  }
}

// Objectives and endings ---------------------------------------------------------------
void GameController::CheckObjectives() {
  if (finished_) return;
  // Starting from 2, the first call hides the level object's first child, shows its second, lowers
  // the count to 1 and returns. The second call lowers it to 0 and goes on to completion. A count
  // that is already 0 goes straight there.
  if (Objectives_ != 0) {
    if (levelNo >= 0 && levelNo < static_cast<int>(levels.size())) {
      if (GameObject* obj = levels[levelNo].LevelObj.get()) {
        if (obj->childCount() > 0) obj->child(0)->SetActive(false);
        if (obj->childCount() > 1) obj->child(1)->SetActive(true);
      }
    }
    --Objectives_;
    // The object is found by its name in the scene; if that is changed, the message is skipped
    // without a warning.
    if (GameObject* cockpit = GameObject::Find("RCC Customized Control"))
      cockpit->SendMessage("brakeUnPressed", {}, false);
    if (Objectives_ > 0) return;
  }
  spdlog::info("level Complete..");
  // Parking and event levels get no further than the log line here.
  if (careerLevel()) GameComplete();
}

// GameComplete and GameOver both test finished_ and then call this before anything else, so the
// first ending wins, even if both quick-finish keys are pressed in one frame.
void GameController::finishLevel() {
  // Once a level has ended it cannot end again: the timer stops with it.
  finished_ = true;
  isTime = false;
}

void GameController::GameComplete() {
  if (finished_) return;
  finishLevel();
  GameManager& gm = GameManager::Instance();
  resetViolations();
  setActive(gameObjs.screenControls, false);
  if (!gm.isVRmode) ShowAds(AdsType::hideRTopBanner);
  // The reward, penalty and report have to come before levelNo and reward_ change below. The
  // penalty is the level's full reward less what is left: 500 with 420 left shows 80, and it is
  // never shown below 0.
  textObj.SetRewardtxt(reward_);
  if (levelNo >= 0 && levelNo < static_cast<int>(levels.size()))
    textObj.SetPenaltytxt(std::max(0, levels[levelNo].reward_ - reward_));
  StartCoroutine(OnSendLevelInfo(levelNo, LevelType::completed));
  // Clip 0 goes with completion and clip 1 with failure. OtherSound exempts its source from the
  // listener pause, so the clip is still heard after the next line.
  OtherSound(0);
  pauseAudio(true);
  CloseMiniMap();

  // The raised value serves twice: as the number of the finished level counted from 1, and as the
  // index of the next one. Finishing index 4 shows 5, then unlocks and selects index 5.
  levelNo += 1;
  textObj.SetLevelNoTxt(levelNo);
  // Unlock, selection and reward are one save: a crash keeps all or none.
  const int balance = keys::SaturatedCoins(keys::ReadCoins(), reward_);
  {
    // The braces end the batch before any text or panel is touched.
    Prefs::Batch save;
    if (gm.isParkingMode) {
      Prefs::SetInt(keys::PLevel(levelNo), 1);
      Prefs::SetInt(keys::SelectedPLevel, levelNo);
    } else {
      Prefs::SetInt(keys::Level(levelNo), 1);
      Prefs::SetInt(keys::SelectedLevel, levelNo);
    }
    Prefs::SetInt(keys::Coins, balance);
  }
  // From here on reward_ holds the whole balance, no longer this level's reward.
  reward_ = balance;
  textObj.SetTotalCoins(balance);
  // The game runs on behind the result panel for a while before it freezes.
  Invoke("TimeScaleOff", 2.5f);

  // After the last level the raised index equals the number of levels: with ten levels, index 9
  // has become 10, and the final panel opens instead of the usual one.
  if (levelNo >= static_cast<int>(levels.size()))
    openPanel(gamepopup.gameComplete_);
  else
    gamepopup.levelCompletePopUp();
  // VR moves on within this call and does not wait for a choice on the panel.
  if (gm.isVRmode)
    NextLevel();
  else
    spdlog::info("GameComplete");
  StartCoroutine(LoadingPlusInterstitial());
}

void GameController::GameOver() {
  // Unlike GameComplete, a failure saves nothing: no unlock, no selection and no coins, and the
  // total shown is the stored one. In VR the level restarts at once.
  if (finished_) return;
  finishLevel();
  GameManager& gm = GameManager::Instance();
  setActive(gameObjs.screenControls, false);
  levelNo += 1;
  textObj.SetLevelNoTxt(levelNo);
  textObj.SetTotalCoins(keys::ReadCoins());
  if (!gm.isVRmode) ShowAds(AdsType::hideRTopBanner);
  StartCoroutine(OnSendLevelInfo(levelNo, LevelType::failed));
  OtherSound(1);
  CloseMiniMap();
  resetViolations();
  pauseAudio(true);
  gamepopup.levelFailedPopUp();
  Invoke("TimeScaleOff", 2.5f);
  if (gm.isVRmode)
    GameRestart();
  else
    StartCoroutine(LoadingPlusInterstitial());
}

// level_Val is fixed when the coroutine is started, while the event name reads levelNo after the
// wait. With index 4 completed and levelNo not changed again, the name ends in 5 and LevelEnd gets
// 4. The port is fetched after the wait too, and without a controller nothing is sent.
Routine GameController::OnSendLevelInfo(int level_Val, LevelType type) {
  co_await Wait(0.4f);
  AdsPort& a = AdsPort::get();
  if (!adsPresent()) co_return;
  if (type == LevelType::failed) {
    a.CustomEvent("LevelFailed_" + std::to_string(levelNo));
    a.LevelUp(level_Val);
  } else {
    a.CustomEvent("LevelComp_" + std::to_string(levelNo));
    a.LevelEnd(level_Val);
  }
}

void GameController::OtherSound(int clip) {
  if (!GameManager::Instance().isSound || !sounds.otherSound) return;
  // A clip number outside the list is ignored, so a scene may leave clips out.
  if (clip < 0 || clip >= static_cast<int>(sounds.otherSoundClip.size())) return;
  sounds.otherSound->ignoreListenerPause = true;
  sounds.otherSound->clip = sounds.otherSoundClip[clip];
  sounds.otherSound->Play();
}

void GameController::TimeScaleOff() { Time::setTimeScale(0.f); }

void GameController::TimeEndSound() {
  if (sounds.timeEndSound) sounds.timeEndSound->Play();
}

// Description -----------------------------------------------------------------------
void GameController::describe(TypeBuilder<GameController>& d) {
  d.field("toggleButtons", &GameController::toggleButtons, "pause panel control toggles");
  d.field("levelNo", &GameController::levelNo, "running level index");
  d.field("levels", &GameController::levels, "the scene's levels in order");
  d.field("gamepopup", &GameController::gamepopup, "the level's panels and popups");
  d.field("gameObjs", &GameController::gameObjs, "the HUD pieces the level shows and hides");
  d.field("cameraObjs", &GameController::cameraObjs, "the chase and viewer cameras");
  d.field("testingObjs", &GameController::testingObjs, "test values for starting the scene directly");
  d.field("textObj", &GameController::textObj, "the texts the level writes");
  d.field("sounds", &GameController::sounds, "the level's sound sources and clips");
  d.field("isInstruction", &GameController::isInstruction, "the instruction panel is still to be shown");
  d.field("isSignal", &GameController::isSignal, "red-light penalties apply (read by the signals)");
  d.field("isPaused", &GameController::isPaused, "the pause panel is up");
  d.field("isTime", &GameController::isTime, "the level has a time limit");
  d.field("Objectives_", &GameController::Objectives_, "objectives still to be met");
  d.field("reward_", &GameController::reward_, "coins");
  d.field("buses_", &GameController::buses_, "bus models by number");
  d.field("timer_", &GameController::timer_, "remaining seconds");
  d.field("isFps_", &GameController::isFps_, "the frame-rate display is shown");
  d.field("tapTimeThreshold", &GameController::tapTimeThreshold, "seconds");
  d.field("lastTapTime", &GameController::lastTapTime, "seconds of game time");
  d.field("tapCount", &GameController::tapCount, "quick taps counted towards the frame-rate display");
  d.field("FpsObj", &GameController::FpsObj, "frame-rate display");
  d.field("events", &GameController::events, "the event route (event scene only)");
  d.field("OffInstruction", &GameController::OffInstruction, "the instruction panel was closed in this scene");
  // LevelStart waits for these three delays one after another, so the instruction comes no sooner
  // than their sum.
  d.field("loadingDelay", &GameController::loadingDelay, "seconds before the start is reported");
  d.field("reportDelay", &GameController::reportDelay, "seconds before the layout");
  d.field("layoutDelay", &GameController::layoutDelay, "seconds before the instruction");

  // Callers reach methods by these texts. Invoke above uses onControlls and TimeScaleOff, so
  // renaming either means changing both places.
  d.method("CheckObjectives", &GameController::CheckObjectives);
  d.method("NewEventStart", &GameController::NewEventStart);
  d.method("CheckEventObjectives", &GameController::CheckEventObjectives);
  d.method("EventGameComplete", &GameController::EventGameComplete);
  d.method("EventGameRestart", &GameController::EventGameRestart);
  d.method("GameComplete", &GameController::GameComplete);
  d.method("GameOver", &GameController::GameOver);
  d.method("SetBusPosition", &GameController::SetBusPosition);
  d.method("OtherSound", &GameController::OtherSound);
  // ShowAds is overloaded, so its address alone would be ambiguous; the cast picks the version
  // that takes a number.
  d.method("ShowAds", static_cast<void (GameController::*)(int)>(&GameController::ShowAds));
  d.method("TimeScaleOff", &GameController::TimeScaleOff);
  d.method("TimeEndSound", &GameController::TimeEndSound);
  d.method("InstructionCloseBtn", &GameController::InstructionCloseBtn);
  d.method("onControlls", &GameController::onControlls);
  d.method("SetLevel", &GameController::SetLevel);
  d.method("GamePaused", &GameController::GamePaused);
  d.method("GameResume", &GameController::GameResume);
  d.method("GameRestart", &GameController::GameRestart);
  d.method("NextLevel", &GameController::NextLevel);
  d.method("MainMenu", &GameController::MainMenu);
  d.method("gameRestartVR", &GameController::gameRestartVR);
  d.method("mainMenuVR", &GameController::mainMenuVR);
  d.method("GameStart", &GameController::GameStart);
  d.method("checkControls", &GameController::checkControls);
  d.method("steeringOn", &GameController::steeringOn);
  d.method("tapOn", &GameController::tapOn);
  d.method("tiltOn", &GameController::tiltOn);
  d.method("SetSensitivity", &GameController::SetSensitivity);
  d.method("SetVrMode", &GameController::SetVrMode);
  d.method("CameraMode", &GameController::CameraMode);
  d.method("OnMiniMap", &GameController::OnMiniMap);
  d.method("CloseMiniMap", &GameController::CloseMiniMap);
  d.method("CameraSwitch", &GameController::CameraSwitch);
  d.method("PlayHornSoundBtnPress", &GameController::PlayHornSoundBtnPress);
  d.method("PlayHornSoundBtnUp", &GameController::PlayHornSoundBtnUp);
  d.method("BtnSound", &GameController::BtnSound);
  d.method("OnButtonTap", &GameController::OnButtonTap);
}

}  // namespace cb
