/*
 * Switches a level's panels on and off, fills its texts, and describes the record types so that a
 * scene file can fill their references. Apart from InstructionOff, each GamePopUp call asks vr()
 * at that moment whether to use the normal or the viewer-mode set. The normal result panels then
 * go through openPanel, which hands over to a ScreenManager when the panel has one; the other
 * panels are switched directly with setActive. The chosen mode is not remembered, so a show and
 * its matching hide reach the same panel only if the mode has not changed in between.
 */
#include "session/LevelRecords.h"

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "session/ScreenManager.h"

namespace cb {
namespace {

using session::setActive;
using session::vr;

// Gives null both for a null panel and for a panel without a ScreenManager. A caller that must
// tell the two apart checks the panel first, as openPanel and closePanel do.
ScreenManager* panelAnimator(GameObject* panel) { return panel ? panel->GetComponent<ScreenManager>() : nullptr; }

// Unassigned entries are skipped and an empty list does nothing, so a scene may fill only some of
// the places.
void setTexts(const std::vector<Ref<Text>>& texts, const std::string& s) {
  for (const auto& t : texts)
    if (t) t->text = s;
}

}  // namespace

// With a ScreenManager the panel may still be inactive on return, because Enable only schedules
// the activation after the transition time. Do not rely on the panel's children being active
// straight after this call.
void openPanel(GameObject* panel) {
  if (!panel) return;
  if (ScreenManager* sm = panelAnimator(panel))
    sm->Enable();
  else
    panel->SetActive(true);
}

// Disable leaves the panel active while its children's exit movements play, and does nothing if
// the panel is already inactive. Without a ScreenManager the panel goes at once.
void closePanel(GameObject* panel) {
  if (!panel) return;
  if (ScreenManager* sm = panelAnimator(panel))
    sm->Disable();
  else
    panel->SetActive(false);
}

void GamePopUp::instructionPopUp() { setActive(vr() ? vRGamePop.Instructions_ : Instructions_, true); }
// Hides the viewer-mode panel whatever the current mode; the normal Instructions_ panel keeps its
// state.
void GamePopUp::InstructionOff() { setActive(vRGamePop.Instructions_, false); }

// Only the normal panel takes the ScreenManager route with its click sound and delay; the
// viewer-mode one is switched on directly.
void GamePopUp::levelCompletePopUp() {
  if (vr())
    setActive(vRGamePop.levelComplete, true);
  else
    openPanel(levelComplete);
}

void GamePopUp::levelFailedPopUp() {
  if (vr())
    setActive(vRGamePop.levelFailed, true);
  else
    openPanel(levelFailed);
}

void GamePopUp::levelPausedPopUp() { setActive(vr() ? vRGamePop.gamePaused : gamePaused, true); }
void GamePopUp::levelPausedPopUpOff() { setActive(vr() ? vRGamePop.gamePaused : gamePaused, false); }
void GamePopUp::DeductionPopUp() { setActive(vr() ? vRGamePop.deductionPopUp : deductionPopUp, true); }
void GamePopUp::DeductionPopUpOff() {
  setActive(vr() ? vRGamePop.deductionPopUp : deductionPopUp, false);
}
void GamePopUp::loadingPopUp() { setActive(vr() ? vRGamePop.loading_ : loading_, true); }

void TextObj::SetTotalCoins(int total) { setTexts(totalCoinTxt, std::to_string(total)); }
void TextObj::SetRewardtxt(int reward) { setTexts(rewardTxt, std::to_string(reward)); }
void TextObj::SetPenaltytxt(int penalty) { setTexts(penaltyTxt, std::to_string(penalty)); }
// The number is printed as passed, with no offset: 0 gives "LEVEL : 0", so a caller with a
// zero-based index adds one itself.
void TextObj::SetLevelNoTxt(int level) { setTexts(levelTxt, "LEVEL : " + std::to_string(level)); }

// Call this before marking the chosen control, since it clears that mark too. It changes only what
// is displayed.
void ToggleButtonsGC::offAllToggle() {
  // Loops over pointers to the three members so that no Ref is copied; *t is therefore the
  // reference itself. The childCount test guards child(0) for a toggle without a check mark.
  for (const Ref<GameObject>* t : {&tilt, &tap, &steering})
    if (*t && (*t)->childCount() > 0) (*t)->child(0)->SetActive(false);
  setActive(sensitivity, false);
}

// The quoted names are what scene data refers to, so a member can be renamed freely as long as its
// string stays the same.
void Levels::describe(TypeBuilder<Levels>& d) {
  d.field("Objectives_", &Levels::Objectives_, "objectives logged at set-up");
  d.field("isTime", &Levels::isTime, "the level has a time limit");
  d.field("maxTime_", &Levels::maxTime_, "time limit, seconds");
  d.field("isInstruction", &Levels::isInstruction, "show the instruction panel");
  d.field("instructionText_", &Levels::instructionText_, "instruction text");
  d.field("busPosition_", &Levels::busPosition_, "bus start (x, z, rotation)");
  d.field("isSignal", &Levels::isSignal, "red-light penalties apply");
  d.field("reward_", &Levels::reward_, "coins paid on completion");
  d.field("LevelObj", &Levels::LevelObj, "child 0 pick-up stop, child 1 drop-off stop");
}

// Described as a type of its own because GamePopUp holds one by value in vRGamePop.
void VRGamePopUp::describe(TypeBuilder<VRGamePopUp>& d) {
  d.field("Instructions_", &VRGamePopUp::Instructions_);
  d.field("levelComplete", &VRGamePopUp::levelComplete);
  d.field("levelFailed", &VRGamePopUp::levelFailed);
  d.field("gamePaused", &VRGamePopUp::gamePaused);
  d.field("deductionPopUp", &VRGamePopUp::deductionPopUp);
  d.field("loading_", &VRGamePopUp::loading_);
}

void GamePopUp::describe(TypeBuilder<GamePopUp>& d) {
  d.field("Instructions_", &GamePopUp::Instructions_);
  d.field("levelComplete", &GamePopUp::levelComplete);
  d.field("levelFailed", &GamePopUp::levelFailed);
  d.field("gamePaused", &GamePopUp::gamePaused);
  d.field("deductionPopUp", &GamePopUp::deductionPopUp, "penalty notice");
  d.field("loading_", &GamePopUp::loading_);
  d.field("tutorialComplete_", &GamePopUp::tutorialComplete_);
  d.field("gameComplete_", &GamePopUp::gameComplete_, "shown after the last level");
  d.field("reSpawn_", &GamePopUp::reSpawn_);
  d.field("vRGamePop", &GamePopUp::vRGamePop, "viewer-mode panels");
}

// The coin, reward, penalty and level entries are lists written through setTexts; the time and
// instruction entries are single references.
void TextObj::describe(TypeBuilder<TextObj>& d) {
  d.field("totalCoinTxt", &TextObj::totalCoinTxt);
  d.field("rewardTxt", &TextObj::rewardTxt);
  d.field("penaltyTxt", &TextObj::penaltyTxt, "coins the penalties took off the reward");
  d.field("levelTxt", &TextObj::levelTxt);
  d.field("timeTxt", &TextObj::timeTxt);
  d.field("timeTxtVR", &TextObj::timeTxtVR);
  d.field("timeTxtVR1", &TextObj::timeTxtVR1);
  d.field("instruction_", &TextObj::instruction_);
  d.field("vrInstruction_", &TextObj::vrInstruction_);
  d.field("vrInstruction_1", &TextObj::vrInstruction_1);
}

// The clips in otherSoundClip are told apart by position alone, so a new clip belongs at the end.
void Sounds::describe(TypeBuilder<Sounds>& d) {
  d.field("btnSound", &Sounds::btnSound, "button click");
  d.field("bgSound", &Sounds::bgSound, "level music");
  d.field("timeEndSound", &Sounds::timeEndSound);
  d.field("otherSound", &Sounds::otherSound, "result and penalty jingles");
  d.field("otherSoundClip", &Sounds::otherSoundClip, "0 complete, 1 failed, 2 penalty");
}

void GameObjs::describe(TypeBuilder<GameObjs>& d) {
  d.field("MinimapCanvasForVr", &GameObjs::MinimapCanvasForVr);
  d.field("tutorial_", &GameObjs::tutorial_);
  d.field("miniMap_", &GameObjs::miniMap_, "minimap drawing canvas; its parent carries the minimap");
  d.field("vrmodeMiniMap_", &GameObjs::vrmodeMiniMap_);
  d.field("miniMapSimple_", &GameObjs::miniMapSimple_);
  d.field("timeObj", &GameObjs::timeObj);
  d.field("timeObjVR", &GameObjs::timeObjVR);
  d.field("trafficAI", &GameObjs::trafficAI, "optional traffic root");
  d.field("screenControls", &GameObjs::screenControls, "on-screen driving controls");
}

void CameraObjs::describe(TypeBuilder<CameraObjs>& d) {
  d.field("VRcamera", &CameraObjs::VRcamera);
  d.field("VRcamPos", &CameraObjs::VRcamPos, "viewer camera mount per bus");
  d.field("rccCamera", &CameraObjs::rccCamera, "chase camera rig");
}

// offAllToggle takes child 0 of each toggle as its check mark, so the objects assigned here need
// the mark as their first child.
void ToggleButtonsGC::describe(TypeBuilder<ToggleButtonsGC>& d) {
  d.field("tilt", &ToggleButtonsGC::tilt);
  d.field("tap", &ToggleButtonsGC::tap);
  d.field("steering", &ToggleButtonsGC::steering);
  d.field("sensitivity", &ToggleButtonsGC::sensitivity, "tilt sensitivity slider");
}

}  // namespace cb
