// The pause panel's control modes, the viewer camera, the minimap's looks and
// the driving screen's horn, camera, click and five-tap buttons.
#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Time.h"
#include "platform/minimap/MiniMap.h"
#include "platform/store/Prefs.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "platform/ui/Slider.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {
using session::setActive;
// A toggle's first child is its lit marker; an unset toggle or one without children is skipped.
void mark(const Ref<GameObject>& toggle) {
  if (toggle && toggle->childCount() > 0) toggle->child(0)->SetActive(true);
}
void setMode(ControlMode m) { CarSettings::SetMobileController(m); }
// The receiver is looked up by tag on each press; with no tagged bus in the scene the button does
// nothing.
void busOperation(const char* op) {
  if (GameObject* bus = GameObject::FindWithTag("Buses")) bus->SendMessage(op, {}, false);
}
}  // namespace

// Applies the saved mode through the toggles' own handlers, so the panel marks, the session state
// and the car settings agree from the start. With nothing saved the mode is 0, the steering wheel.
void GameController::checkControls() {
  GameManager& gm = GameManager::Instance();
  switch (Prefs::GetInt(keys::Controls, 0)) {
    case 2: tiltOn(); break;
    case 1: tapOn(); break;
    case 0: steeringOn(); break;
    default: break;  // viewer mode with a game pad: the cockpit sets the joystick
  }
  gm.gyroSensitivity_ = keys::ReadSensitivity();
  // The slider is set without notifying, because its change event is bound to SetSensitivity,
  // which would save the value just read.
  if (GameObject* g = toggleButtons.sensitivity.get())
    if (auto* slider = g->GetComponent<Slider>()) slider->SetValueWithoutNotify(gm.gyroSensitivity_);
}

// Each mode handler first clears the old marks, then writes the mode to three places that must
// stay in step: the session state, the saved settings and the car settings. A new mode needs all
// three, and a case in checkControls.
void GameController::steeringOn() {
  toggleButtons.offAllToggle();
  mark(toggleButtons.steering);
  GameManager::Instance().Controls = 0;
  Prefs::SetInt(keys::Controls, 0);
  setMode(ControlMode::SteeringWheel);
}

void GameController::tapOn() {
  toggleButtons.offAllToggle();
  mark(toggleButtons.tap);
  setMode(ControlMode::TouchButtons);
  GameManager::Instance().Controls = 1;
  Prefs::SetInt(keys::Controls, 1);
}

void GameController::tiltOn() {
  toggleButtons.offAllToggle();
  mark(toggleButtons.tilt);
  // Of the three modes only tilt uses the sensitivity control, so only this handler shows it.
  setActive(toggleButtons.sensitivity, true);
  GameManager::Instance().Controls = 2;
  Prefs::SetInt(keys::Controls, 2);
  setMode(ControlMode::Tilt);
}

void GameController::SetSensitivity(float value) {
  // The negated range is deliberate: comparisons with NaN are false, so testing for below minimum
  // or above maximum would let NaN through to the saved settings.
  if (!(value >= keys::kSensitivityMin && value <= keys::kSensitivityMax)) return;  // also NaN
  GameManager::Instance().gyroSensitivity_ = value;
  Prefs::SetFloat(keys::Sensitivity, value);
  CarSettings::tiltSensitivity = value;
}

void GameController::SetVrMode() {
  setActive(gameObjs.vrmodeMiniMap_, true);
  setActive(gameObjs.miniMapSimple_, false);
  CameraMode();
}

void GameController::CameraMode() {
  setActive(cameraObjs.VRcamera, true);
  // A negative index means there is no usable mount; the viewer camera then stays on where it
  // stands.
  const int i = clampedIndex(GameManager::Instance().bus.number, cameraObjs.VRcamPos.size(),
                             "viewer camera mount");
  GameObject* cam = cameraObjs.VRcamera.get();
  GameObject* mount = i < 0 ? nullptr : cameraObjs.VRcamPos[i].get();
  if (cam && mount) {
    cam->transform().setPosition(mount->transform().position());
    cam->transform().setRotation(mount->transform().rotation());
    cam->setParent(mount, true);  // rides with the bus
  }
  setActive(cameraObjs.rccCamera, false);
}

// Switches the canvas component and not its object, so the object's active state is left alone.
void GameController::setCanvas(bool enabled) {
  GameObject* canvas = gameObjs.miniMap_.get();
  if (!canvas) return;
  if (auto* c = canvas->GetComponent<MiniMapCanvas>()) c->setEnabled(enabled);
}

void GameController::OnMiniMap() {
  const GameManager& gm = GameManager::Instance();
  if (gm.isParkingMode) return;
  setCanvas(true);
  // Exactly one of the two map views is on, chosen by viewer mode at each opening. CloseMiniMap
  // leaves both as they are and only turns the canvas off.
  setActive(gameObjs.vrmodeMiniMap_, gm.isVRmode);
  setActive(gameObjs.miniMapSimple_, !gm.isVRmode);
}

void GameController::CloseMiniMap() {
  if (GameManager::Instance().isParkingMode) return;
  setCanvas(false);
}

void GameController::CameraSwitch() { busOperation("CameraSwitch"); }

void GameController::PlayHornSoundBtnPress() {
  // The horn turns sound effects on for the rest of the session.
  GameManager::Instance().isSound = true;
  busOperation("HornPlay");
}

void GameController::PlayHornSoundBtnUp() { busOperation("HornStop"); }

void GameController::BtnSound() {
  if (!GameManager::Instance().isSound || !sounds.btnSound) return;
  // Set before playing, so that the click is heard even while the listener is paused, as on the
  // pause panel.
  sounds.btnSound->ignoreListenerPause = true;
  sounds.btnSound->Play();
}

// Five quick taps switch the frame-rate display. The gap is measured from the previous tap, not
// the first: with the 0.5 s threshold, taps at 10.0, 10.4, 10.8, 11.2 and 11.6 count 1 to 5 and
// switch it, though the series takes 1.6 s. A gap of exactly the threshold is still quick; a
// longer one starts again at 1.
void GameController::OnButtonTap() {
  // Game time: frozen while the time scale is 0, so every tap then is quick.
  const float t = static_cast<float>(Time::time());
  if (t - lastTapTime > tapTimeThreshold) {
    tapCount = 1;
    lastTapTime = t;
    return;
  }
  tapCount += 1;
  if (tapCount < 5) {
    lastTapTime = t;
    return;
  }
  isFps_ = !isFps_;
  setActive(FpsObj, isFps_);
  spdlog::info(isFps_ ? "Fps On" : "Fps Off");
  // The switching tap counts as the first of a new series, so four more quick taps switch the
  // display back.
  tapCount = 1;
  lastTapTime = t;
}

}  // namespace cb
