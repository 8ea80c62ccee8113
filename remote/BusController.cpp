/*
 * Feeds omni's shared axes from the phone, the game pad, tilt or on-screen buttons. Start clears
 * the shared state, Update refreshes the axes each frame, and the button methods write pedal
 * values between frames. Those values last outside viewer mode because Update then sets only
 * haxis, unless neutral is selected.
 */
#include "remote/BusController.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/input/Input.h"
#include "remote/CarHandler.h"
#include "remote/NetworkHandler.h"
#include "session/GameManager.h"
#include "session/omni.h"

namespace cb {

void BusController::Start() {
  if (GameObject* g = onScreenControl.get()) g->SetActive(GameManager::Instance().isVRmode);
  omni::haxis = omni::vaxis = omni::steer_angle = omni::hbrake = 0.f;
  omni::cswari = omni::tswari = omni::tpicked = 0;
  omni::can_drive = false;
  reverseGear = false;
}

void BusController::Update() {
  if (GameManager::Instance().isVRmode) {
    // The search by name repeats each frame until a handler is found, so it may appear after
    // Start.
    if (!remote_)
      if (GameObject* g = GameObject::Find("CarHandler")) remote_ = g->GetComponent<CarHandler>();
    CarHandler* r = remote_.get();
    NetworkHandler* link = r ? r->link() : nullptr;
    if (link && link->connected_) {
      spdlog::debug("bushandler");
      omni::haxis = r->steering;
      // Brake wins over accelerate: race_ 255 with break_ 1 gives -1. The bytes act as switches,
      // not as amounts.
      omni::vaxis = r->break_ >= 1 ? -1.f : (r->race_ >= 1 ? 1.f : 0.f);
    } else {
      omni::vaxis = Input::GetAxis("Vertical");
      omni::haxis = Input::GetAxis("Horizontal");
      omni::hbrake = Input::GetJoystickButton(1, 0) ? 1.f : 0.f;
    }
  } else {
    const float a = Input::acceleration().x;
    // Squaring softens small tilts and keeps the sign: -0.5 gives -0.25.
    omni::haxis = a * (a < 0 ? -a : a);
  }
  // Has to come after the input branches, since it overwrites what they wrote.
  if (isnutural) {
    omni::hbrake = 1.f;
    omni::vaxis = 0.f;
  }
}

void BusController::raceDown() {
  // The gear is read at the press, so changing gear while the pedal is held does not turn vaxis
  // round. In neutral, the next Update clears this value again.
  omni::vaxis = reverseGear ? -1.f : 1.f;
  isHandBrake = false;
  omni::hbrake = 0.f;
}

void BusController::raceUp() {
  spdlog::info("Race Up");
  omni::vaxis = 0.f;
  // Releasing the pedal leaves a partial hand brake on, until another button or Update changes
  // hbrake.
  omni::hbrake = 0.3f;
}

void BusController::reverseBtn() {
  isnutural = false;
  reverseGear = true;
  omni::can_drive = false;
  omni::hbrake = 0.f;
}

void BusController::driveBtn() {
  isnutural = false;
  reverseGear = false;
  omni::can_drive = false;
  omni::hbrake = 0.f;
}

void BusController::neutralBtn() {
  // The flag makes Update hold these values each frame; reverseBtn and driveBtn clear it.
  isnutural = true;
  omni::hbrake = 1.f;
  omni::vaxis = 0.f;
}

void BusController::HandBrakeDown() {
  isHandBrake = true;
  omni::hbrake = 1.f;
}

void BusController::HandBrakeUp() {
  isHandBrake = false;
  // In neutral the next Update puts the hand brake back to 1.
  omni::hbrake = 0.f;
}

void BusController::describe(TypeBuilder<BusController>& d) {
  d.field("remote_", &BusController::remote_, "the car profile's handler (found by name when not set)")
      .field("onScreenControl", &BusController::onScreenControl, "shown exactly in viewer mode")
      .field("reverseGear", &BusController::reverseGear, "reverse gear selected")
      .field("isnutural", &BusController::isnutural, "neutral selected: hand brake on, no drive")
      .field("isHandBrake", &BusController::isHandBrake, "hand-brake button held")
      .method("raceDown", &BusController::raceDown)
      .method("raceUp", &BusController::raceUp)
      .method("reverseBtn", &BusController::reverseBtn)
      .method("driveBtn", &BusController::driveBtn)
      .method("neutralBtn", &BusController::neutralBtn)
      .method("HandBrakeDown", &BusController::HandBrakeDown)
      .method("HandBrakeUp", &BusController::HandBrakeUp);
}

}  // namespace cb
