#pragma once
// The on-screen cockpit of a level: gear selector, engine button, pedal
// looks, hand brake, indicators, headlight button, mirrors, dashboard and the
// cockpit button sounds. The bus itself is driven by the car controller; this
// component picks its control mode, starts its engine, sets gears in parking
// mode and holds it with the hand brake. Found by the level controller on the
// object named "RCC Customized Control".
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class AudioSource;
class Button;
class Image;
class Scrollbar;

/// A two-look mark: selected or not.
struct ButtonsSelection {
  Ref<GameObject> selectedObj_, UnSelectedObj_;
  void ObjectSelected();
  void ObjectUnSelected();
  static void describe(TypeBuilder<ButtonsSelection>& d);
};

/// The cockpit buttons whose look changes.
struct Buttons {
  Ref<Button> engineOnOff_;       ///< made non-interactable while the engine starts
  Ref<Image> controlsOnOff;       ///< dashboard toggle image
  Ref<Image> sideMirrorOnOff;     ///< mirror button image
  Ref<Image> hazardLightOnOff;    ///< not changed here
  static void describe(TypeBuilder<Buttons>& d);
};

/// Pressed and unpressed looks of a pedal; exactly one is shown.
struct RaceAnDBrakePressed {
  Ref<GameObject> Pressed, Unpressed;
  void press(bool down);
  static void describe(TypeBuilder<RaceAnDBrakePressed>& d);
};

class rccCustomControl : public Component {
 public:
  /// Button colours as bytes (255, 255, 255), (0, 255, 10), (0, 176, 3).
  static constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
  static constexpr Color kBrightGreen{0.f, 1.f, 10.f / 255.f, 1.f};
  static constexpr Color kDarkGreen{0.f, 176.f / 255.f, 3.f / 255.f, 1.f};

  std::vector<ButtonsSelection> gearSel_;  ///< marks: 0 drive, 1 neutral, 2 reverse
  std::vector<Ref<GameObject>> sideMirror_;  ///< each bus's mirrors, by bus number
  Buttons button_;
  static inline bool isHood = false;  ///< set by isHoodTouch; never cleared while the game runs
  Ref<GameObject> touchPad;     ///< shown in career mode once isHood is set
  Ref<GameObject> sideMirror;   ///< switched with the bus's mirror by sideMirrorOnOff
  Ref<GameObject> race;         ///< throttle pedal button
  Ref<GameObject> brake;        ///< brake pedal button
  Ref<GameObject> dummyRace;    ///< pedal shown in neutral instead of the throttle
  Ref<GameObject> EngineOnOff;  ///< child 0 starting look, child 1 waiting look
  Ref<GameObject> headLightOnOff;  ///< its Image is recoloured
  Ref<GameObject> dnrOnOff;     ///< hidden once the engine runs
  Ref<GameObject> dashBoard_;
  Ref<AudioSource> gpSounds;
  std::vector<AudioClipRef> gpClips;  ///< button sounds 0..4
  RaceAnDBrakePressed RacePressed, BrakePresed, Race1Pressed, dummyRacePressed;
  Ref<GameObject> forwardGear_, ReverceGear_;
  Ref<Scrollbar> scroll_;       ///< gear selector: 0 drive, 0.5 neutral, 1 reverse
  Ref<GameObject> indicattorLeft, indicattorRight;  ///< child 0 off look, child 1 on look

  void Start() override;
  void Update() override;

  void SetControls();
  Routine UISet();
  void SetBusMaxSpeed(int x);
  void GearSwitch(float value);  ///< bound to the gear scrollbar's change with its value
  void gearup();
  void gearDown();
  /// The neutral letter: the selector to N, neither gear mark lit.
  void gearNeutral();
  void engineStartStop();
  void EngineStartStopTime();
  void RaceClickEngineStart();
  void RacePresed();
  void RaceUnPresed();
  void brakePressed();
  void brakeUnPressed();
  void Race1Presed();
  void Race1UnPresed();
  void dumRacePresed();
  void dumRaceUnPresed();
  void handBrakeDown();
  void handBrakeUp();
  void InstantBrakeDown();
  void InstantBrakeUp();
  void backBtnDown();
  void backBtnUp();
  void IndicatorOnOff(int side);
  void headlights();
  void sideMirrors();
  void sideMirrorOnOff();
  void ControlOnOff();
  void isHoodTouch();
  void GamePlayBtnSound(int n);

  /// The wheel brake component's shared flags as this component last set them.
  static bool handBrakeFlag();
  static bool pedalHeldFlag();
  int headlightState() const { return count; }
  /// The indicator that is on: 0 none, 1 left, 2 right.
  int indicatorSide() const;
  bool engineStartPending() const { return isRaceEngineStart; }

  static void describe(TypeBuilder<rccCustomControl>& d);

 private:
  bool toggleMirror();
  /// Moves the selector to the gear the car's gearbox swapped to on its own.
  void followGearbox();
  int seenDirection_ = 0;         // the car's direction last frame; 0 not seen yet
  bool following_ = false;        // the selector moves after the gearbox, which it leaves alone
  int count = 0;                 // headlight button: 0, 1 or 2
  bool isRaceEngineStart = true;  // the first throttle press still starts the engine
  bool engineStarting_ = false;   // the start-up has begun (by button, pedal or keyboard)
};

}  // namespace cb
