#pragma once
// The level controller of every level scene: lays the chosen level out, runs
// its timer, counts the two objectives the stops report, ends the level as
// completed (coins paid, next level unlocked) or failed, and leaves it through
// the ad-break routines. It also serves the pause panel's control toggles, the
// viewer camera, the minimap and the driving screen's small buttons.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "session/AdsType.h"
#include "session/Events.h"
#include "session/LevelRecords.h"
#include "session/TestingObjs.h"

namespace cb {

template <class T>
class TypeBuilder;

class GameController : public Component {
 public:
  enum class LevelType { failed = 0, completed = 1 };

  // Scene fields -------------------------------------------------------------
  ToggleButtonsGC toggleButtons;     ///< the pause panel's control toggles
  int levelNo = 0;                   ///< running level; +1 the moment it ends
  std::vector<Levels> levels;        ///< the scene's levels, in order
  GamePopUp gamepopup;
  GameObjs gameObjs;
  CameraObjs cameraObjs;
  TestingObjs testingObjs;           ///< test values applied at set-up when switched on
  TextObj textObj;
  Sounds sounds;
  bool isInstruction = false;        ///< the instruction panel is still to be shown
  bool isSignal = false;             ///< red-light penalties apply (read by the signals)
  bool isPaused = false;
  bool isTime = false;               ///< the level has a time limit
  int Objectives_ = 0;               ///< objectives still to be met
  int reward_ = 0;                   ///< coins; lowered by penalties; the new balance after completion
  std::vector<Ref<GameObject>> buses_;  ///< bus models by BusProperties.number
  float timer_ = 0.f;                ///< remaining time, seconds
  bool isFps_ = false;               ///< the frame-rate display is shown
  float tapTimeThreshold = 0.5f;     ///< seconds between taps that still count as quick
  float lastTapTime = 0.f;           ///< game time of the last tap, seconds
  int tapCount = 0;
  Ref<GameObject> FpsObj;            ///< the frame-rate display
  Events events;                     ///< the event route; set only in the event scene
  bool OffInstruction = false;       ///< the instruction panel was closed in this scene
  /// Seconds of the start-up waits (loading, analytics, layout); the scene
  /// may shorten them for the tests' fixture scenes.
  float loadingDelay = 1.f, reportDelay = 3.f, layoutDelay = 1.f;

  // Lifecycle -----------------------------------------------------------------
  void Start() override;
  void Update() override;

  // Level flow -----------------------------------------------------------------
  Routine LevelStart();
  void SetLevel(int level);
  Routine InstructionClose(float wait);
  void InstructionCloseBtn();
  void onControlls();
  void CheckObjectives();
  void GameComplete();
  void GameOver();
  void SetBusPosition();
  void OtherSound(int clip);
  void ShowAds(int type);  ///< an AdsType value (the scene's bindings); nothing without an ad controller
  void ShowAds(AdsType type);
  Routine OnSendLevelInfo(int level_Val, LevelType type);
  void TimeScaleOff();
  void TimeEndSound();
  /// "mm:ss" of a remaining time in seconds (whole minutes, whole seconds).
  static std::string TimerText(float seconds);
  /// True once the running level was completed or failed: the timer, C/F
  /// keys and objectives no longer end it again.
  bool finished() const { return finished_; }

  // The event route -------------------------------------------------------------
  /// True in the event scene: the set-up takes the event path.
  bool eventScene() const { return static_cast<bool>(events.eventObj); }
  void NewEventStart();
  void CheckEventObjectives();
  void EventGameComplete();
  void EventGameRestart();
  /// Stops of the route; the eighth completes the event.
  static constexpr int kEventStops = 8;
  static constexpr int kEventReward = 500;

  // The tutorial ---------------------------------------------------------------------
  /// True while this scene runs the tutorial instead of a level.
  bool inTutorial() const { return inTutorial_; }

  // Navigation and ad breaks -------------------------------------------------------
  void GamePaused();
  void GameResume();
  void GameRestart();
  void NextLevel();
  void MainMenu();
  void gameRestartVR();
  void mainMenuVR();
  void GameStart();
  Routine LoadingPlusInterstitial();
  Routine LoadingPlusScene(AdsType type, std::string sceneName);
  Routine RestartLoadingPlusScene(AdsType type, std::string sceneName);
  Routine ResumeLoadingPlusScene(AdsType type);
  Routine VRmodeLoadScene();

  // Control modes, cameras, minimap and small buttons ----------------------------
  void checkControls();
  void steeringOn();
  void tapOn();
  void tiltOn();
  void SetSensitivity(float value);  ///< bound to the slider's value change
  void SetVrMode();
  void CameraMode();
  void OnMiniMap();
  void CloseMiniMap();
  void CameraSwitch();
  void PlayHornSoundBtnPress();
  void PlayHornSoundBtnUp();
  void BtnSound();
  void OnButtonTap();

  static void describe(TypeBuilder<GameController>& d);

 private:
  GameObject* selectedBus() const;
  /// Shows the chosen bus in its bought parts and points the minimap at it.
  GameObject* activateChosenBus();
  int clampedIndex(int index, size_t size, const char* what) const;
  void pauseAudio(bool paused);
  void freezeBus(bool frozen);
  bool adsPresent() const;
  bool interReady() const;
  void closeActiveResult();
  /// Clears the red-light count of the route, when the route is here.
  static void resetViolations();
  void setCanvas(bool enabled);
  void finishLevel();
  void eventSetUp();
  void tutorialSetUp();

  bool finished_ = false;
  bool inTutorial_ = false;
};

}  // namespace cb
