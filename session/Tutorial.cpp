#include "session/Tutorial.h"

#include <spdlog/spdlog.h>

#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/LevelHelpers.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {
using session::setActive;

bool isPlayer(const Collider* c) {
  if (!c) return false;
  if (c->gameObject().tag == "Player") return true;
  const Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject().tag == "Player";
}

void click(const Ref<Button>& b) {
  if (b) b->Press();
}
}  // namespace

bool Tutorial::shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }

void Tutorial::placeBus() {
  if (!startPoint) return;
  const Transform& start = startPoint->transform();
  // The bus root tagged "BusPlayer" takes the start; a scene that keeps its
  // buses at the top level moves the player's bus, at its own height.
  if (GameObject* root = GameObject::FindWithTag("BusPlayer")) {
    root->transform().setPosition(start.position());
    root->transform().setRotation(start.rotation());
    return;
  }
  CarController* car = CarSettings::activePlayerVehicle();
  if (!car) return;
  Transform& t = car->gameObject().transform();
  const Vec3 p = start.position();
  t.setPosition({p.x, t.position().y, p.z});
  t.setRotation(start.rotation());
}

void Tutorial::Start() {
  setActive(sound, false);
  click(nutralBtn);
  // A click of the drive gear ends the drive step as its pointer does.
  if (driveBt) {
    Ref<Tutorial> self(this);
    driveBt->onClick.AddListener([self] {
      if (Tutorial* t = self.get()) t->driveAnimStop();
    });
  }
  placeBus();
  for (const auto& g : hideDuringTutorial) setActive(g, false);
  setActive(tutorialAnim, true);
  showStep(driveAnim);
  isTutorial = true;
  islast = false;
  Invoke("LoadingOff", 2.f);
}

void Tutorial::LoadingOff() {
  spdlog::info("Loading Off Call");
  // The music switch of the settings holds here too.
  setActive(sound, GameManager::Instance().isMusic);
  if (gamecontroller) setActive(gamecontroller->gamepopup.loading_, false);
  AudioListener::pause = false;
  if (gamecontroller) gamecontroller->OnMiniMap();
}

void Tutorial::Update() {
  holdPointers(paused());
  const float x = Input::acceleration().x;
  if (ACCELRATION) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    ACCELRATION->text = buf;
    // Its box shows beside the tilt pointers only.
    if (GameObject* box = ACCELRATION->gameObject().parent()) {
      const bool tilting = shown(leftTiltAnim) || shown(rightTiltAnim);
      if (box->activeSelf() != tilting) box->SetActive(tilting);
    }
  }
  // Behind the pause panel, and under the loading cover that hides the
  // controls, nothing the player holds or tilts ends a step: only the
  // panel's own buttons take input then.
  if (paused()) return;
  if (gamecontroller && gamecontroller->gamepopup.loading_ && gamecontroller->gamepopup.loading_->activeSelf()) return;
  if (isTutorial) {
    if (shown(leftTiltAnim) && x <= -kTilt)
      leftTiltAnimStop();
    else if (shown(rightTiltAnim) && x >= kTilt)
      rightTiltAnimStop();
  }
  if (Input::GetKeyDown(KeyCode::Alpha3)) leftTiltAnimStop();
  if (Input::GetKeyDown(KeyCode::Alpha4)) rightTiltAnimStop();
  followDesktopControls(CarSettings::activePlayerVehicle());
}

void Tutorial::followDesktopControls(const CarController* car) {
  if (!car) return;
  // The car's own inputs gather the on-screen pedals and wheel, the keyboard
  // and the pad alike, so each step reads them once. One step shows at a time.
  const GameObject* step = nullptr;
  for (const Ref<GameObject>* p : {&driveAnim, &raceAnim, &leftTiltAnim, &rightTiltAnim, &brakeAnim})
    if (!step && shown(*p) && (isTutorial || (p != &leftTiltAnim && p != &rightTiltAnim))) step = p->get();
  if (!step) {
    inputStep_ = nullptr;
    return;
  }
  if (!givenForStep(step, gives(*this, step, *car))) return;
  if (step == driveAnim.get()) driveAnimStop();
  else if (step == raceAnim.get()) raceAnimStop();
  else if (step == leftTiltAnim.get()) leftTiltAnimStop();
  else if (step == rightTiltAnim.get()) rightTiltAnimStop();
  else brakeBtnPressed();
}

bool Tutorial::gives(const Tutorial& t, const GameObject* pointer, const CarController& car) {
  if (pointer == t.driveAnim.get() || pointer == t.raceAnim.get()) return car.throttleInput > 0.f;
  if (pointer == t.leftTiltAnim.get()) return car.steerInput <= -kTilt;
  if (pointer == t.rightTiltAnim.get()) return car.steerInput >= kTilt;
  if (pointer == t.brakeAnim.get())
    return car.brakeInput > 0.f || car.stopInput > 0.f || car.handbrakeInput > 0.f;
  return false;
}

void Tutorial::showStep(const Ref<GameObject>& pointer) {
  setActive(pointer, true);
  const CarController* car = CarSettings::activePlayerVehicle();
  inputStep_ = pointer.get();
  inputReleased_ = !(car && gives(*this, inputStep_, *car));
  inputHeld_ = 0.f;
}

bool Tutorial::givenForStep(const GameObject* pointer, bool given) {
  if (inputStep_ != pointer) {
    // Shown again (the bay re-entered) or by the scene: what is held now was
    // given before the step appeared.
    inputStep_ = pointer;
    inputReleased_ = !given;
    inputHeld_ = 0.f;
    return false;
  }
  if (!given) {
    inputReleased_ = true;
    inputHeld_ = 0.f;
    return false;
  }
  if (inputReleased_) return true;  // pressed while the step shows
  inputHeld_ += Time::deltaTime();
  return inputHeld_ >= kCarriedHold - 1e-6f;
}

void Tutorial::driveAnimStop() {
  // Only while its pointer shows: a second press (the gear's own button, then
  // the first throttle) does not skip the throttle step.
  if (!shown(driveAnim)) return;
  setActive(driveAnim, false);
  showStep(raceAnim);
  click(driveBt);
}

void Tutorial::raceAnimStop() {
  if (!shown(raceAnim)) return;
  setActive(raceAnim, false);
  showStep(leftTiltAnim);
}

void Tutorial::leftTiltAnimStop() {
  // Left before right: a key or tilt for another step does nothing.
  if (!shown(leftTiltAnim)) return;
  setActive(leftTiltAnim, false);
  showStep(rightTiltAnim);
}

void Tutorial::rightTiltAnimStop() {
  if (!shown(rightTiltAnim)) return;
  setActive(rightTiltAnim, false);
  setActive(finalPoint, true);
  setActive(destPointAnim, true);
  StartCoroutine(TutorialTime(kStepSeconds));
}

bool Tutorial::paused() const { return gamecontroller && gamecontroller->isPaused; }

Routine Tutorial::TutorialTime(float wait) {
  // The pause panel holds the game clock's traffic running but not the
  // tutorial: only the seconds played count towards each step.
  for (int step = 0; step < 2; ++step) {
    // Counted in double with a tolerance, so 5 s of 0.02 s frames end on the
    // 250th frame, as a plain wait does.
    for (double left = wait; left > 1e-6;) {
      co_await NextFrame();
      if (!paused()) left -= Time::deltaTime();
    }
    if (step == 0) {
      setActive(destPointAnim, false);
      setActive(parkBus, true);
    }
  }
  setActive(parkBus, false);
  islast = true;
}

void Tutorial::holdPointers(bool hold) {
  if (hold == pointersHeld_ || !tutorialAnim) return;
  // The pause panel shows alone: the overlay (its card and bobbing hand) goes
  // with the pause and comes back as it was, its hand bobbing on, after it.
  if (hold && !tutorialAnim->activeSelf()) return;
  pointersHeld_ = hold;
  tutorialAnim->SetActive(!hold);
}

void Tutorial::OnTriggerStay(Collider* other) {
  if (!isPlayer(other) || !islast || isBusinCollider) return;
  showStep(brakeAnim);
  isBusinCollider = true;
}

void Tutorial::OnTriggerExit(Collider* other) {
  if (!isPlayer(other)) return;
  isBusinCollider = false;
  setActive(brakeAnim, false);
}

void Tutorial::brakeBtnPressed() {
  // Completes a second after the press even if the bus rolls out meanwhile;
  // a later press does not complete it again.
  if (isBusinCollider && !completing_) {
    completing_ = true;
    Invoke("TutorialComplete", 1.f);
  }
  setActive(brakeAnim, false);
}

void Tutorial::TutorialComplete() {
  if (completed_) return;
  completed_ = true;
  isTutorial = false;
  setActive(tutorialAnim, false);
  if (gamecontroller) {
    setActive(gamecontroller->gamepopup.tutorialComplete_, true);
    setActive(gamecontroller->gameObjs.screenControls, false);
    gamecontroller->CloseMiniMap();
  }
  Prefs::SetInt(keys::Tutorial, 1);
  GameManager::Instance().isTutorial = false;
  Time::setTimeScale(0.f);
  AudioListener::pause = true;
  spdlog::info("Tutorial complete");
}

void Tutorial::describe(TypeBuilder<Tutorial>& d) {
  d.field("tutorialAnim", &Tutorial::tutorialAnim, "the overlay root");
  d.field("driveAnim", &Tutorial::driveAnim, "step 1 pointer: drive gear");
  d.field("raceAnim", &Tutorial::raceAnim, "step 2 pointer: throttle");
  d.field("leftTiltAnim", &Tutorial::leftTiltAnim, "step 3 pointer: tilt left");
  d.field("rightTiltAnim", &Tutorial::rightTiltAnim, "step 4 pointer: tilt right");
  d.field("destPointAnim", &Tutorial::destPointAnim, "step 5 pointer: to the bay");
  d.field("parkBus", &Tutorial::parkBus, "the park-in-the-bay notice");
  d.field("brakeAnim", &Tutorial::brakeAnim, "the brake pointer");
  d.field("startPoint", &Tutorial::startPoint, "where the bus starts");
  d.field("finalPoint", &Tutorial::finalPoint, "the bay marker");
  d.field("gamecontroller", &Tutorial::gamecontroller, "the level controller");
  d.field("driveBt", &Tutorial::driveBt, "the cockpit's drive gear button");
  d.field("nutralBtn", &Tutorial::nutralBtn, "the cockpit's neutral gear button");
  d.field("sound", &Tutorial::sound, "the tutorial's audio");
  d.field("isBusinCollider", &Tutorial::isBusinCollider, "the bus is inside the bay");
  d.field("isTutorial", &Tutorial::isTutorial, "the tilt steps are live");
  d.field("islast", &Tutorial::islast, "the bay is open");
  d.field("ACCELRATION", &Tutorial::ACCELRATION, "shows the sideways acceleration");
  d.field("hideDuringTutorial", &Tutorial::hideDuringTutorial, "career hints hidden while it runs");
  d.method("LoadingOff", &Tutorial::LoadingOff);
  d.method("driveAnimStop", &Tutorial::driveAnimStop);
  d.method("raceAnimStop", &Tutorial::raceAnimStop);
  d.method("leftTiltAnimStop", &Tutorial::leftTiltAnimStop);
  d.method("rightTiltAnimStop", &Tutorial::rightTiltAnimStop);
  d.method("brakeBtnPressed", &Tutorial::brakeBtnPressed);
  d.method("TutorialComplete", &Tutorial::TutorialComplete);
}

void PlayAnimationScript::OnEnable() {
  // The pointer's hand may be a child of the pointer object (its caption
  // stays still while the hand moves).
  for (Animator* a : gameObject().GetComponentsInChildren<Animator>()) a->Play("HandAnimation");
}

void PlayAnimationScript::describe(TypeBuilder<PlayAnimationScript>&) {}

}  // namespace cb
