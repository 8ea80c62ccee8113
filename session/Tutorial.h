#pragma once
// The guided first drive: five pointers teach the cockpit one step at a time
// (drive gear, throttle, steer left, steer right, then the bay), and braking
// inside the bay completes it. The component sits on the bay itself (its
// trigger volume); the pointers are the level HUD's tutorial overlay.
//
// Each step ends by the on-screen control it points at or by what a player
// has on the desktop: the drive step by D on the gear control or the first
// throttle, the throttle step by GO, Up / W or a pad's stick, the tilt steps
// by a tilt of 0.5 g (Q / E emulate it; keys 3 and 4 end them at once) or by
// steering that far, and the brake by BRAKE, Down / S, Space or the stick.
// A pedal or steering asked for counts when given while its step shows: a
// fresh press ends the step at once, one still held from an earlier step
// after kCarriedHold seconds more, so the throttle that ended the drive step
// does not end the throttle step in the same instant.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Button;
class CarController;
class Collider;
class GameController;
class Text;

class Tutorial : public Component {
 public:
  Ref<GameObject> tutorialAnim;   ///< the overlay root
  Ref<GameObject> driveAnim;      ///< step 1 pointer: the drive gear
  Ref<GameObject> raceAnim;       ///< step 2 pointer: the throttle pedal
  Ref<GameObject> leftTiltAnim;   ///< step 3 pointer: tilt (steer) left
  Ref<GameObject> rightTiltAnim;  ///< step 4 pointer: tilt (steer) right
  Ref<GameObject> destPointAnim;  ///< step 5 pointer: towards the bay
  Ref<GameObject> parkBus;        ///< the notice asking to park in the bay
  Ref<GameObject> brakeAnim;      ///< the brake pointer, while the bus is in the open bay
  Ref<GameObject> startPoint;     ///< where the bus starts
  Ref<GameObject> finalPoint;     ///< the bay's marker
  Ref<GameController> gamecontroller;
  Ref<Button> driveBt;            ///< the cockpit's drive gear button
  Ref<Button> nutralBtn;          ///< the cockpit's neutral gear button
  Ref<GameObject> sound;          ///< the tutorial's audio, silent until the loading cover lifts
  bool isBusinCollider = false;   ///< the bus is inside the bay
  bool isTutorial = false;        ///< the tilt steps are live
  bool islast = false;            ///< the bay is open
  Ref<Text> ACCELRATION;          ///< shows the sideways acceleration, g
  /// Driving-screen hints of the career levels, hidden while the tutorial's
  /// own pointers speak.
  std::vector<Ref<GameObject>> hideDuringTutorial;

  /// Sideways acceleration (g) that ends a tilt step; the same share of full
  /// steering lock ends it too.
  static constexpr float kTilt = 0.5f;
  /// Seconds the bay pointer and then the park notice stay up.
  static constexpr float kStepSeconds = 5.f;
  /// Seconds an input held from before its step appeared must go on being
  /// held, with the step showing, to end it.
  static constexpr float kCarriedHold = 0.5f;

  void Start() override;
  void Update() override;
  void OnTriggerStay(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

  void LoadingOff();
  void driveAnimStop();
  void raceAnimStop();
  void leftTiltAnimStop();
  void rightTiltAnimStop();
  Routine TutorialTime(float wait);
  void brakeBtnPressed();
  void TutorialComplete();

  /// True once TutorialComplete has run in this scene.
  bool completed() const { return completed_; }

  static void describe(TypeBuilder<Tutorial>& d);

 private:
  static bool shown(const Ref<GameObject>& g);
  void placeBus();
  void followDesktopControls(const CarController* car);
  /// Whether the car's inputs give what the step of `pointer` asks for.
  static bool gives(const Tutorial& t, const GameObject* pointer, const CarController& car);
  /// Shows the pointer of a step and notes whether its input is already held.
  void showStep(const Ref<GameObject>& pointer);
  /// Whether the step of `pointer`, shown now, has had its input: given since
  /// the step appeared after a moment without it, or held kCarriedHold
  /// seconds while it shows.
  bool givenForStep(const GameObject* pointer, bool given);

  /// The level's pause panel is up: the pointers and their timer wait.
  bool paused() const;
  /// Hides the overlay for the pause panel, or shows it again after it.
  void holdPointers(bool hold);

  bool pointersHeld_ = false;  // the overlay is hidden for the pause
  // The step whose input is followed, and that input since it appeared.
  const GameObject* inputStep_ = nullptr;
  bool inputReleased_ = false;  // not given at some frame while the step showed
  float inputHeld_ = 0.f;       // seconds given without a break, the step showing
  bool completing_ = false;
  bool completed_ = false;
};

/// On a pointer object: plays its animation controller's "HandAnimation"
/// state from the start each time the object is shown.
class PlayAnimationScript : public Component {
 public:
  void OnEnable() override;
  static void describe(TypeBuilder<PlayAnimationScript>& d);
};

}  // namespace cb
