/*
 * Turns button presses into looks switched on and off, calls on the active player car and bus
 * lamps, and two static brake flags. The gear path runs in both directions: the player moves the
 * scrollbar, whose change reaches GearSwitch, while Update watches the car's direction and moves
 * the same scrollbar when the gearbox swaps by itself. The engine start also has two entrances, a
 * button and the throttle, which meet in engineStartStop and finish a second later in
 * EngineStartStopTime. Object references are tested before use, so a level may leave parts of the
 * cockpit unset.
 */
#include "vehicle/rccCustomControl.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "session/GameManager.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/BusLights.h"


namespace cb {
namespace {
void setActive(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
// An object with too few children is left as it is. This lets the engine button do without its
// optional child 2.
void setChild(const Ref<GameObject>& g, size_t i, bool on) {
  if (g && g->childCount() > i) g->child(i)->SetActive(on);
}
void tint(GameObject* g, const Color& c) {
  if (!g) return;
  if (auto* img = g->GetComponent<Image>()) img->color = c;
}
/// An indicator is off while its off look (child 0) is shown.
bool indicatorOff(const Ref<GameObject>& g) {
  // A missing button, or one without children, counts as not off, so callers that need a real
  // answer test the reference first. The test looks at the whole hierarchy: child 0 counts as
  // shown only while its parents are active too.
  return g && g->childCount() > 0 && g->child(0)->activeInHierarchy();
}
// Switches both children together, so that indicatorOff, which reads only child 0, agrees with
// what is seen.
void indicator(const Ref<GameObject>& g, bool on) {
  setChild(g, 0, !on);
  setChild(g, 1, on);
}
}  // namespace

// Both getters read the static flags in AddBrakeTorque directly; this component keeps no copy that
// could fall out of step.
bool rccCustomControl::handBrakeFlag() { return AddBrakeTorque::isHandBrake; }
bool rccCustomControl::pedalHeldFlag() { return AddBrakeTorque::isBreakPreessMe; }

void ButtonsSelection::ObjectSelected() {
  setActive(selectedObj_, true);
  setActive(UnSelectedObj_, false);
}
void ButtonsSelection::ObjectUnSelected() {
  setActive(selectedObj_, false);
  setActive(UnSelectedObj_, true);
}
void RaceAnDBrakePressed::press(bool down) {
  setActive(Pressed, down);
  setActive(Unpressed, !down);
}

// Level start --------------------------------------------------------------------
void rccCustomControl::Start() {
  SetControls();
  StartCoroutine(UISet());
}

// VR mode is tested first and overrides the player's choice in Controls. A Controls value other
// than 0, 1 or 2 leaves the current control mode unchanged.
void rccCustomControl::SetControls() {
  const GameManager& gm = GameManager::Instance();
  if (gm.isVRmode) {
    CarSettings::SetMobileController(ControlMode::Joystick);
    return;
  }
  switch (gm.Controls) {
    case 0: CarSettings::SetMobileController(ControlMode::SteeringWheel); break;
    case 1: CarSettings::SetMobileController(ControlMode::TouchButtons); break;
    case 2:
      CarSettings::SetMobileController(ControlMode::Tilt);
      // The sensitivity is copied here, so a later change of the setting reaches the car only when
      // SetControls runs again.
      CarSettings::tiltSensitivity = gm.gyroSensitivity_;
      break;
    default: break;
  }
}

// Runs as a coroutine from Start, one second after the level begins. The hand brake flag is static
// and outlives this component, so without the reset a brake left on in one level would carry over
// to the next.
Routine rccCustomControl::UISet() {
  co_await WaitRealtime(1.f);
  setActive(brake, false);
  AddBrakeTorque::isHandBrake = false;
}

void rccCustomControl::Update() {
  // The active state is compared first, so SetActive is called only on a change and not in every
  // frame.
  if (GameManager::Instance().isClassicMode && touchPad && touchPad->activeSelf() != isHood)
    touchPad->SetActive(isHood);
  // The keyboard's throttle starts the car's engine by itself: run the
  // cockpit's start-up then too, so the timer and the engine button agree.
  if (isRaceEngineStart && !engineStarting_)
    if (CarController* car = CarSettings::activePlayerVehicle(); car && car->engineRunning) RaceClickEngineStart();
  // Comes after the engine check, but does not depend on it: the direction is followed whether or
  // not the start-up has finished.
  followGearbox();
}

void rccCustomControl::followGearbox() {
  CarController* car = CarSettings::activePlayerVehicle();
  if (!car || car->semiAutomaticGear) return;  // semi-automatic: only the selector shifts
  // The automatic gearbox swaps direction by itself (the brake held at a
  // standstill engages reverse, the throttle held in reverse drive): the
  // selector follows each swap, so it never says D while the bus backs up.
  // Only a swap moves it: a letter tapped before the gearbox follows stays.
  const int seen = seenDirection_;
  // The new direction is stored before the early return, so each swap is handled once. On the
  // first frame seen is 0, and the direction is only recorded, without moving the selector.
  seenDirection_ = car->direction;
  if (seen == 0 || seen == car->direction) return;
  // Uses the same rounding as GearSwitch, so both agree on the letter shown. With no scrollbar the
  // result is -1, which matches no gear, and the gear marks are still switched.
  const int shown = scroll_ ? static_cast<int>(std::ceil(2.f * scroll_->value())) : -1;
  // The flag covers only the scrollbar move below, whose change event calls GearSwitch. For
  // example, when direction goes from 1 to -1 with the selector at 0, gearup sets it to 1, and
  // GearSwitch updates the looks without sending a gear change back to the car.
  following_ = true;
  if (car->direction < 0 && shown != 2) gearup();
  else if (car->direction > 0 && shown != 0) gearDown();
  following_ = false;
}

// Gears ------------------------------------------------------------------------------
void rccCustomControl::GearSwitch(float value) {
  const GameManager& gm = GameManager::Instance();
  // While the selector follows the gearbox, the gearbox is already there.
  CarController* car = following_ ? nullptr : CarSettings::activePlayerVehicle();
  // The first move by the player in parking mode takes the gearbox out of automatic. From then on
  // followGearbox returns early, and the selector alone decides the gear.
  if (gm.isParkingMode && car) car->SetSemiAutomatic(true);
  // Rounding up maps 0 to 0, 0.5 to 1 and 1 to 2. Positions in between go to the higher step: 0.2
  // becomes ceil(0.4) = 1, neutral, and 0.6 becomes ceil(1.2) = 2, reverse.
  const int g = static_cast<int>(std::ceil(2.f * value));
  if (g < 0 || g > 2) return;  // a value outside 0..1
  // The marks must stand in gear order in gearSel_, because the index is compared with the gear. A
  // shorter list is accepted, and entries past the third are ignored.
  for (int i = 0; i < static_cast<int>(gearSel_.size()) && i < 3; ++i)
    i == g ? gearSel_[i].ObjectSelected() : gearSel_[i].ObjectUnSelected();
  // 0 drive, 1 neutral, 2 reverse. Parking mode drives the gearbox itself;
  // otherwise (and always in neutral) the selector swaps the pedal shown.
  if (g == 1 || !gm.isParkingMode) {
    setActive(dummyRace, g == 1);
    setActive(race, g == 0);
    setActive(brake, g == 2);
  } else if (car) {
    // The car is null here while the selector follows the gearbox, so this branch runs only for a
    // move that did not come from the car itself.
    car->ChangeGear(g == 2 ? -1 : 0);
    car->NGear = false;
  }
}

// Selects reverse, despite the name: it lights the reverse mark and moves the scrollbar to 1. The
// rest of the change, the letters and the pedals, comes from GearSwitch through the scrollbar's
// event.
void rccCustomControl::gearup() {
  setActive(forwardGear_, false);
  setActive(ReverceGear_, true);
  if (scroll_) scroll_->setValue(1.f);
}

void rccCustomControl::gearDown() {
  setActive(forwardGear_, true);
  setActive(ReverceGear_, false);
  if (scroll_) scroll_->setValue(0.f);
}

void rccCustomControl::gearNeutral() {
  setActive(forwardGear_, false);
  setActive(ReverceGear_, false);
  if (scroll_) scroll_->setValue(0.5f);
}

// Engine -------------------------------------------------------------------------------
void rccCustomControl::engineStartStop() {
  engineStarting_ = true;
  // The method is named by a string, so renaming it means changing this text and the entry in
  // describe as well.
  Invoke("EngineStartStopTime", 1.f);
  if (CarController* car = CarSettings::activePlayerVehicle()) car->StartEngine();
  if (GameObject* e = EngineOnOff.get()) {
    e->transform().setLocalScale({1, 1, 1});
    setChild(EngineOnOff, 1, false);
    setChild(EngineOnOff, 0, true);
    // With the animator off and the scale back at 1, the button stops animating and keeps its
    // normal size.
    if (auto* anim = e->GetComponent<Animator>()) anim->setEnabled(false);
  }
  if (button_.engineOnOff_) button_.engineOnOff_->interactable = false;
}

void rccCustomControl::EngineStartStopTime() {
  setChild(EngineOnOff, 0, false);
  setChild(EngineOnOff, 2, true);  // the running look, where the button has one
  GameManager::Instance().isTime = true;  // the level timer runs from now
  setActive(dnrOnOff, false);
  // Closes the throttle route when the engine was started by the button. RaceClickEngineStart
  // clears the flag itself without waiting for this call.
  isRaceEngineStart = false;
  if (button_.engineOnOff_) button_.engineOnOff_->interactable = true;
}

void rccCustomControl::RaceClickEngineStart() {
  // Only the first throttle press gets past this test; later presses are plain throttle.
  if (!isRaceEngineStart) return;
  engineStartStop();
  isRaceEngineStart = false;
}

// Pedal looks ----------------------------------------------------------------------------
void rccCustomControl::RacePresed() { RacePressed.press(true); }
void rccCustomControl::RaceUnPresed() { RacePressed.press(false); }
void rccCustomControl::brakePressed() { BrakePresed.press(true); }
void rccCustomControl::brakeUnPressed() { BrakePresed.press(false); }
void rccCustomControl::Race1Presed() { Race1Pressed.press(true); }
void rccCustomControl::Race1UnPresed() { Race1Pressed.press(false); }
void rccCustomControl::dumRacePresed() { dummyRacePressed.press(true); }
void rccCustomControl::dumRaceUnPresed() { dummyRacePressed.press(false); }

// Hand brake and holding ---------------------------------------------------------------------
void rccCustomControl::handBrakeDown() {
  AddBrakeTorque::isHandBrake = true;
  if (GameManager::Instance().isParkingMode) Invoke("InstantBrakeDown", 0.5f);
}

void rccCustomControl::handBrakeUp() {
  AddBrakeTorque::isHandBrake = false;
  if (GameManager::Instance().isParkingMode) Invoke("InstantBrakeUp", 0.5f);
}

namespace {
/// Sets the player bus body's RigidbodyConstraints bits (freezing it holds it in place).
void constrainPlayerBus(int bits) {
  if (CarController* car = CarSettings::activePlayerVehicle())
    if (Rigidbody* body = car->rigid()) body->setConstraints(bits);
}
}  // namespace

void rccCustomControl::InstantBrakeDown() { constrainPlayerBus(RigidbodyConstraints::FreezeAll); }

// Clears the constraints completely; those the body had before the freeze are not remembered.
void rccCustomControl::InstantBrakeUp() { constrainPlayerBus(RigidbodyConstraints::None); }

void rccCustomControl::backBtnDown() { AddBrakeTorque::isBreakPreessMe = true; }
void rccCustomControl::backBtnUp() { AddBrakeTorque::isBreakPreessMe = false; }

// Indicators, lights, mirrors, dashboard -----------------------------------------------------
void rccCustomControl::IndicatorOnOff(int side) {
  if (side != 1 && side != 2) return;
  const Ref<GameObject>& pressed = side == 1 ? indicattorLeft : indicattorRight;
  const Ref<GameObject>& other = side == 1 ? indicattorRight : indicattorLeft;
  BusLights* lamps = BusLights::ofPlayer();
  if (indicatorOff(pressed)) {
    indicator(pressed, true);
    indicator(other, false);
    if (lamps) lamps->SetIndicator(side);
  } else {
    indicator(indicattorLeft, false);
    indicator(indicattorRight, false);
    if (lamps) lamps->SetIndicator(0);
  }
}

int rccCustomControl::indicatorSide() const {
  // The reference is tested before indicatorOff, because a missing button would otherwise read as
  // lit.
  if (indicattorLeft && !indicatorOff(indicattorLeft)) return 1;
  if (indicattorRight && !indicatorOff(indicattorRight)) return 2;
  return 0;
}

void rccCustomControl::headlights() {
  static constexpr Color looks[] = {kDarkGreen, kBrightGreen, kWhite};
  // Here count is still the step being applied, so the look and the lamp mode must both be set
  // before it advances. The first press shows dark green, sets mode 1 and leaves count at 1; the
  // third shows white, sets mode 0 and returns count to 0.
  tint(headLightOnOff.get(), looks[count]);
  // The button's looks in turn mean dipped, full beam and off.
  if (BusLights* lamps = BusLights::ofPlayer()) lamps->SetHeadlights(count == 0 ? 1 : count == 1 ? 2 : 0);
  count = (count + 1) % 3;
}

// Flips the mirror that belongs to the current bus and returns the new state, so sideMirrorOnOff
// can give its extra object the same one. A bus number outside the list, or an empty entry, yields
// no mirror, and the result is then true.
bool rccCustomControl::toggleMirror() {
  const int n = GameManager::Instance().bus.number;
  GameObject* mirror =
      n >= 0 && n < static_cast<int>(sideMirror_.size()) ? sideMirror_[n].get() : nullptr;
  const bool on = !(mirror && mirror->activeSelf());
  if (mirror) mirror->SetActive(on);
  if (button_.sideMirrorOnOff)
    button_.sideMirrorOnOff->color = on ? kBrightGreen : kWhite;
  return on;
}

void rccCustomControl::sideMirrors() { toggleMirror(); }

void rccCustomControl::sideMirrorOnOff() { setActive(sideMirror, toggleMirror()); }

void rccCustomControl::ControlOnOff() {
  const bool shown = dashBoard_ && dashBoard_->activeSelf();
  setActive(dashBoard_, !shown);
  if (button_.controlsOnOff) button_.controlsOnOff->color = shown ? kBrightGreen : kWhite;
}

void rccCustomControl::isHoodTouch() { isHood = true; }

void rccCustomControl::SetBusMaxSpeed(int x) {
  static constexpr float speeds[] = {30.f, 45.f, 60.f};  // the car controller's unit
  // Steps run from 1 to 3 and the table from 0, so step 2 reads speeds[1], which is 45. Other
  // steps keep the present limit.
  if (x < 1 || x > 3) return;
  if (CarController* car = CarSettings::activePlayerVehicle()) car->SetMaxSpeed(speeds[x - 1]);
}

void rccCustomControl::GamePlayBtnSound(int n) {
  if (!GameManager::Instance().isSound || !gpSounds) return;
  // Checks against the list's real size as well as the fixed range, so a level with fewer clips
  // ignores the missing numbers.
  if (n < 0 || n > 4 || n >= static_cast<int>(gpClips.size())) return;
  // Sound 3 is a long one that must not stutter when pressed repeatedly.
  if (n == 3 && gpSounds->isPlaying()) return;
  // All the button sounds share one source, so a new sound takes the place of the clip set before.
  gpSounds->clip = gpClips[n];
  gpSounds->Play();
}

// Description ----------------------------------------------------------------------------------
void ButtonsSelection::describe(TypeBuilder<ButtonsSelection>& d) {
  d.field("selectedObj_", &ButtonsSelection::selectedObj_);
  d.field("UnSelectedObj_", &ButtonsSelection::UnSelectedObj_);
}

void Buttons::describe(TypeBuilder<Buttons>& d) {
  d.field("engineOnOff_", &Buttons::engineOnOff_, "engine button");
  d.field("controlsOnOff", &Buttons::controlsOnOff, "dashboard toggle image");
  d.field("sideMirrorOnOff", &Buttons::sideMirrorOnOff, "mirror button image");
  d.field("hazardLightOnOff", &Buttons::hazardLightOnOff, "hazard button image");
}

void RaceAnDBrakePressed::describe(TypeBuilder<RaceAnDBrakePressed>& d) {
  d.field("Pressed", &RaceAnDBrakePressed::Pressed);
  d.field("Unpressed", &RaceAnDBrakePressed::Unpressed);
}

// The strings repeat the members' exact spelling, odd as it is. The methods started by Invoke are
// listed along with those for the buttons.
void rccCustomControl::describe(TypeBuilder<rccCustomControl>& d) {
  d.field("gearSel_", &rccCustomControl::gearSel_, "0 drive, 1 neutral, 2 reverse");
  d.field("sideMirror_", &rccCustomControl::sideMirror_, "mirrors by bus number");
  d.field("button_", &rccCustomControl::button_, "the engine, dashboard and mirror buttons");
  d.field("touchPad", &rccCustomControl::touchPad, "shown in career mode once isHood is set");
  d.field("sideMirror", &rccCustomControl::sideMirror, "switched with the bus's mirror by sideMirrorOnOff");
  d.field("race", &rccCustomControl::race, "throttle pedal");
  d.field("brake", &rccCustomControl::brake, "brake pedal");
  d.field("dummyRace", &rccCustomControl::dummyRace, "neutral pedal");
  d.field("EngineOnOff", &rccCustomControl::EngineOnOff, "child 0 starting, child 1 waiting, optional child 2 running");
  d.field("headLightOnOff", &rccCustomControl::headLightOnOff, "its Image is recoloured");
  d.field("dnrOnOff", &rccCustomControl::dnrOnOff, "hidden once the engine runs");
  d.field("dashBoard_", &rccCustomControl::dashBoard_, "the dashboard panel");
  d.field("gpSounds", &rccCustomControl::gpSounds, "object whose audio source plays the cockpit clips");
  d.field("gpClips", &rccCustomControl::gpClips, "button sounds 0..4");
  d.field("RacePressed", &rccCustomControl::RacePressed, "the throttle pedal's pressed and released looks");
  d.field("BrakePresed", &rccCustomControl::BrakePresed, "the brake pedal's pressed and released looks");
  d.field("Race1Pressed", &rccCustomControl::Race1Pressed, "the second throttle pedal's pressed and released looks");
  d.field("dummyRacePressed", &rccCustomControl::dummyRacePressed, "the stand-in pedal's pressed and released looks");
  d.field("forwardGear_", &rccCustomControl::forwardGear_, "the drive-gear mark");
  d.field("ReverceGear_", &rccCustomControl::ReverceGear_, "the reverse-gear mark");
  d.field("scroll_", &rccCustomControl::scroll_, "gear selector 0 drive, 0.5 neutral, 1 reverse");
  d.field("indicattorLeft", &rccCustomControl::indicattorLeft, "child 0 off look, child 1 on look");
  d.field("indicattorRight", &rccCustomControl::indicattorRight, "child 0 off look, child 1 on look");

  d.method("SetControls", &rccCustomControl::SetControls);
  d.method("SetBusMaxSpeed", &rccCustomControl::SetBusMaxSpeed);
  d.method("GearSwitch", &rccCustomControl::GearSwitch);
  d.method("gearup", &rccCustomControl::gearup);
  d.method("gearDown", &rccCustomControl::gearDown);
  d.method("gearNeutral", &rccCustomControl::gearNeutral);
  d.method("engineStartStop", &rccCustomControl::engineStartStop);
  d.method("EngineStartStopTime", &rccCustomControl::EngineStartStopTime);
  d.method("RaceClickEngineStart", &rccCustomControl::RaceClickEngineStart);
  d.method("RacePresed", &rccCustomControl::RacePresed);
  d.method("RaceUnPresed", &rccCustomControl::RaceUnPresed);
  d.method("brakePressed", &rccCustomControl::brakePressed);
  d.method("brakeUnPressed", &rccCustomControl::brakeUnPressed);
  d.method("Race1Presed", &rccCustomControl::Race1Presed);
  d.method("Race1UnPresed", &rccCustomControl::Race1UnPresed);
  d.method("dumRacePresed", &rccCustomControl::dumRacePresed);
  d.method("dumRaceUnPresed", &rccCustomControl::dumRaceUnPresed);
  d.method("handBrakeDown", &rccCustomControl::handBrakeDown);
  d.method("handBrakeUp", &rccCustomControl::handBrakeUp);
  d.method("InstantBrakeDown", &rccCustomControl::InstantBrakeDown);
  d.method("InstantBrakeUp", &rccCustomControl::InstantBrakeUp);
  d.method("backBtnDown", &rccCustomControl::backBtnDown);
  d.method("backBtnUp", &rccCustomControl::backBtnUp);
  d.method("IndicatorOnOff", &rccCustomControl::IndicatorOnOff);
  d.method("headlights", &rccCustomControl::headlights);
  d.method("sideMirrors", &rccCustomControl::sideMirrors);
  d.method("sideMirrorOnOff", &rccCustomControl::sideMirrorOnOff);
  d.method("ControlOnOff", &rccCustomControl::ControlOnOff);
  d.method("isHoodTouch", &rccCustomControl::isHoodTouch);
  d.method("GamePlayBtnSound", &rccCustomControl::GamePlayBtnSound);
}

}  // namespace cb
