#pragma once
// The level controller's records of scene references, filled in the scene
// file: one `Levels` per career level, the panels, texts, sounds, switched
// objects, cameras and the pause panel's control toggles.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/audio/AudioClip.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;
class AudioSource;

/// One level's definition.
struct Levels {
  int Objectives_ = 2;           ///< logged at set-up; SetLevel always counts 2
  bool isTime = false;           ///< the level has a time limit
  float maxTime_ = 0.f;          ///< the time limit, seconds
  bool isInstruction = false;    ///< show the instruction panel at the start
  std::string instructionText_;  ///< what the instruction panel says
  Ref<GameObject> busPosition_;  ///< start: its x, z and rotation are used
  bool isSignal = false;         ///< red-light penalties apply
  int reward_ = 0;               ///< coins paid on completion
  Ref<GameObject> LevelObj;      ///< child 0 the pick-up stop, child 1 the drop-off (inactive at first)

  static void describe(TypeBuilder<Levels>& d);
};

/// Shows a result panel through its panel animator (ScreenManager) when it
/// has one, else by activating it at once.
void openPanel(GameObject* panel);
void closePanel(GameObject* panel);

/// The viewer-mode counterparts of the normal panels.
struct VRGamePopUp {
  Ref<GameObject> Instructions_, levelComplete, levelFailed, gamePaused, deductionPopUp, loading_;
  static void describe(TypeBuilder<VRGamePopUp>& d);
};

/// The panels of a level. Each operation picks the viewer-mode panel while
/// the session is in viewer mode.
struct GamePopUp {
  Ref<GameObject> Instructions_, levelComplete, levelFailed, gamePaused, deductionPopUp, loading_;
  Ref<GameObject> tutorialComplete_;
  Ref<GameObject> gameComplete_;  ///< shown instead of levelComplete after the last level
  Ref<GameObject> reSpawn_;
  VRGamePopUp vRGamePop;

  void instructionPopUp();
  void InstructionOff();  ///< hides the viewer-mode instruction
  void levelCompletePopUp();
  void levelFailedPopUp();
  void levelPausedPopUp();
  void levelPausedPopUpOff();
  void DeductionPopUp();
  void DeductionPopUpOff();
  void loadingPopUp();

  static void describe(TypeBuilder<GamePopUp>& d);
};

/// Texts of the level screens. The three-text lists show one value in three places.
struct TextObj {
  std::vector<Ref<Text>> totalCoinTxt, rewardTxt, levelTxt;
  Ref<Text> timeTxt, timeTxtVR, timeTxtVR1;
  Ref<Text> instruction_, vrInstruction_, vrInstruction_1;
  /// The coins the penalties took off the level's reward (result panel).
  std::vector<Ref<Text>> penaltyTxt;

  void SetTotalCoins(int total);
  void SetRewardtxt(int reward);
  void SetPenaltytxt(int penalty);
  void SetLevelNoTxt(int level);  ///< "LEVEL : " and the number

  static void describe(TypeBuilder<TextObj>& d);
};

struct Sounds {
  Ref<AudioSource> btnSound;      ///< button click
  Ref<AudioSource> bgSound;       ///< level music
  Ref<AudioSource> timeEndSound;
  Ref<AudioSource> otherSound;    ///< result and penalty jingles
  std::vector<AudioClipRef> otherSoundClip;  ///< 0 complete, 1 failed, 2 penalty

  static void describe(TypeBuilder<Sounds>& d);
};

struct GameObjs {
  Ref<GameObject> MinimapCanvasForVr;
  Ref<GameObject> tutorial_;
  Ref<GameObject> miniMap_;  ///< the minimap's drawing canvas; its parent carries the minimap
  Ref<GameObject> vrmodeMiniMap_, miniMapSimple_;  ///< the two minimap looks
  Ref<GameObject> timeObj, timeObjVR;
  Ref<GameObject> trafficAI;       ///< optional
  Ref<GameObject> screenControls;  ///< the on-screen driving controls

  static void describe(TypeBuilder<GameObjs>& d);
};

struct CameraObjs {
  Ref<GameObject> VRcamera;
  std::vector<Ref<GameObject>> VRcamPos;  ///< one viewer camera mount per bus
  Ref<GameObject> rccCamera;              ///< the car controller's chase camera rig

  static void describe(TypeBuilder<CameraObjs>& d);
};

/// The pause panel's control toggles; child 0 of each toggle is its check mark.
struct ToggleButtonsGC {
  Ref<GameObject> tilt, tap, steering;
  Ref<GameObject> sensitivity;  ///< the tilt-sensitivity slider, shown only for tilt

  /// Clears the three marks and hides the slider.
  void offAllToggle();

  static void describe(TypeBuilder<ToggleButtonsGC>& d);
};

}  // namespace cb
