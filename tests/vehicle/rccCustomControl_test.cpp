// The cockpit on a fixture scene with a real car controller: gears, engine
// start, hand brake, indicators, headlight and mirror looks, maximum speed and
// button sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"

#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/rccCustomControl.h"

namespace cb::test {
namespace {

// Drives the cockpit component through its public button handlers on a hand-built interface and
// reads the results from the objects it shows, the car controller and the shared game manager. The
// fixture wires each reference while the interface is inactive, then activates it and runs one
// frame, which also starts the one-second start-up timer. Many effects are delayed, so the tests
// advance time to just before and just after the moment a change is due. The game manager is a
// singleton, so the fixture resets it before and after each test.
GameObject* make(const std::string& name, GameObject* parent, bool active = true) {
  GameObject* g = GameObject::Create(name, parent);
  g->SetActive(active);
  return g;
}

// The samples are all zero, so the clip is silent and only its length matters: two seconds are
// twice sampleRate samples.
std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(static_cast<size_t>(seconds * c->sampleRate), 0);
  return c;
}

class CockpitTest : public EngineTest {
 protected:
  CockpitTest() {
    // Reset first, because isSound set on the next line would otherwise be lost, and a state left
    // by another test could leak in.
    GameManager::Instance().resetForTests();
    GameManager::Instance().isSound = true;
    GameObject* bus = make("Bus", nullptr);
    bus->AddComponent<Rigidbody>();
    car = bus->AddComponent<CarController>();
    // Kept short so that the 0.2 s the gear test waits after a selection covers the whole shift.
    car->gearShiftingDelay = 0.1f;

    // Created inactive so that the component doesn't start up before its references are filled in;
    // the activation at the end of the constructor does that.
    GameObject* ui = make("RCC Customized Control", nullptr, false);
    cc = ui->AddComponent<rccCustomControl>();
    // The marks are, in order, drive, neutral and reverse. None starts selected.
    for (int i = 0; i < 3; ++i) {
      ButtonsSelection s;
      s.selectedObj_ = make("GearOn" + std::to_string(i), ui, false);
      s.UnSelectedObj_ = make("GearOff" + std::to_string(i), ui);
      cc->gearSel_.push_back(s);
    }
    cc->race = make("Race", ui);
    cc->brake = make("Brake", ui);
    cc->dummyRace = make("DummyRace", ui, false);
    cc->dnrOnOff = make("Dnr", ui);
    cc->EngineOnOff = make("Engine", ui);
    // Creation order matters: the tests reach "Starting" as child 0 and "Waiting" as child 1.
    make("Starting", cc->EngineOnOff.get(), false);
    make("Waiting", cc->EngineOnOff.get());
    cc->button_.engineOnOff_ = make("EngineButton", ui)->AddComponent<Button>();
    for (auto* side : {&cc->indicattorLeft, &cc->indicattorRight}) {
      *side = make("Indicator", ui);
      // "Off" must be created before "On", since lit() tells them apart by child index.
      make("Off", side->get());
      make("On", side->get(), false);
    }
    cc->headLightOnOff = make("Headlight", ui);
    cc->headLightOnOff->AddComponent<Image>();
    cc->scroll_ = make("GearScroll", ui)->AddComponent<Scrollbar>();
    // This closes the loop from the bar to the selector: gearup and gearDown move the bar, and the
    // changed value arrives in GearSwitch.
    cc->scroll_->onValueChanged.AddListener([this](const Value& v) { cc->GearSwitch(v.asFloat()); });
    GameObject* speaker = make("Speaker", ui);
    cc->gpSounds = speaker->AddComponent<AudioSource>();
    for (int i = 0; i < 5; ++i) cc->gpClips.push_back(clip("btn" + std::to_string(i), 2.f));
    ui->SetActive(true);
    frames(1);
  }
  ~CockpitTest() override { GameManager::Instance().resetForTests(); }

  bool shown(const Ref<GameObject>& g) { return g->activeSelf(); }
  // Returns -1 when no mark is selected. Two selected marks fail the test at once, and the later
  // one is returned.
  int selectedGearMark() {
    int sel = -1;
    for (int i = 0; i < 3; ++i)
      if (cc->gearSel_[i].selectedObj_->activeSelf()) {
        EXPECT_EQ(sel, -1) << "two marks selected";
        sel = i;
      }
    return sel;
  }
  // Both children have to agree; an indicator showing "On" and "Off" together doesn't count as
  // lit.
  bool lit(const Ref<GameObject>& g) { return g->child(1)->activeSelf() && !g->child(0)->activeSelf(); }

  CarController* car = nullptr;
  rccCustomControl* cc = nullptr;
};

TEST_F(CockpitTest, GearValuesPickDriveNeutralOrReverse) {
  advance(1.1);  // past the start-up that hides the brake pedal
  // The rows run in order on one cockpit, so each starts from the state the previous one left. In
  // parking mode 0.3 expects gear -1 because neutral leaves the reverse gear of the row before,
  // and the last two rows keep the dummy pedal which that neutral row brought up. The values 0.5
  // and 0.51 mark the edge between neutral and reverse.
  struct Case {
    float value;
    bool parking;
    int mark;
    bool race, brake, dummy;
    int gear;  // car gear after the shift, parking only
  } cases[] = {
      {0.f, false, 0, true, false, false, 0},  {0.3f, false, 1, false, false, true, 0},
      {0.5f, false, 1, false, false, true, 0}, {0.51f, false, 2, false, true, false, 0},
      {1.f, false, 2, false, true, false, 0},  {1.f, true, 2, true, true, false, -1},
      {0.3f, true, 1, false, false, true, -1}, {0.f, true, 0, false, false, true, 0},
      {0.51f, true, 2, false, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << (c.parking ? " parking" : ""));
    GameManager::Instance().isParkingMode = c.parking;
    if (c.parking && c.mark == 2 && c.value == 1.f) {
      // Entering parking with the pedals as drive left them.
      cc->race->SetActive(true);
      cc->brake->SetActive(true);
      cc->dummyRace->SetActive(false);
    }
    cc->GearSwitch(c.value);
    // Waits out the 0.1 s shifting delay before the gear is read.
    advance(0.2);
    EXPECT_EQ(selectedGearMark(), c.mark);
    EXPECT_EQ(shown(cc->race), c.race);
    EXPECT_EQ(shown(cc->brake), c.brake);
    EXPECT_EQ(shown(cc->dummyRace), c.dummy);
    if (c.parking) {
      EXPECT_EQ(car->currentGear, c.gear);
      EXPECT_FALSE(car->NGear);
      EXPECT_TRUE(car->semiAutomaticGear);
    } else {
      EXPECT_EQ(car->currentGear, 0) << "outside parking the gearbox is not told";
    }
  }
  const int before = selectedGearMark();
  cc->GearSwitch(1.4f);  // outside the bar: nothing
  EXPECT_EQ(selectedGearMark(), before);
}

TEST_F(CockpitTest, GearButtonsMoveTheScrollbar) {
  cc->forwardGear_ = make("Fwd", nullptr);
  cc->ReverceGear_ = make("Rev", nullptr, false);
  // The names run against the bar: gearup goes to its end at 1, which is reverse, and gearDown
  // returns to 0, which is drive.
  cc->gearup();
  EXPECT_FLOAT_EQ(cc->scroll_->value(), 1.f);
  EXPECT_EQ(selectedGearMark(), 2);
  EXPECT_TRUE(cc->ReverceGear_->activeSelf());
  EXPECT_FALSE(cc->forwardGear_->activeSelf());
  cc->gearDown();
  EXPECT_FLOAT_EQ(cc->scroll_->value(), 0.f);
  EXPECT_EQ(selectedGearMark(), 0);
}

// Holding the brake at a standstill engages reverse by itself, and the
// throttle held in reverse drive again: the selector shows each swap (R with
// the reverse pedal, D with the throttle), and a letter tapped before the
// gearbox follows stays where the player put it. In parking mode too, where
// following the gearbox must not take it over (no semi-automatic switch), so
// the brake still backs the bus up and the throttle still drives it forward.
class CockpitFollow : public CockpitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CockpitFollow, TheSelectorFollowsTheGearboxIntoReverseAndBack) {
  const bool parking = GetParam();
  cc->forwardGear_ = make("Fwd", nullptr);
  cc->ReverceGear_ = make("Rev", nullptr, false);
  car->StartEngine();
  cc->GearSwitch(0.f);  // D
  car->SetSemiAutomatic(false);
  // Switched on only after GearSwitch, which in parking mode would turn the semi-automatic gearbox
  // on, while this test expects it to stay off.
  GameManager::Instance().isParkingMode = parking;
  advance(1.1);
  ASSERT_EQ(selectedGearMark(), 0);
  // A negative value on this axis is the brake, a positive one the throttle.
  Input::setAxisOverride("Vertical", -1.f);
  advance(1.0);
  ASSERT_LT(car->currentGear, 0) << "the brake held at a standstill engages reverse";
  EXPECT_EQ(selectedGearMark(), 2);
  EXPECT_FLOAT_EQ(cc->scroll_->value(), 1.f);
  EXPECT_TRUE(shown(cc->ReverceGear_));
  EXPECT_FALSE(shown(cc->forwardGear_));
  EXPECT_FALSE(car->semiAutomaticGear) << "the gearbox is left to itself";
  if (!parking) {
    EXPECT_TRUE(shown(cc->brake)) << "the reverse pedal";
    EXPECT_FALSE(shown(cc->race));
  }

  Input::setAxisOverride("Vertical", 1.f);
  advance(1.0);
  ASSERT_GE(car->currentGear, 0) << "the throttle held in reverse drives forward again";
  EXPECT_EQ(selectedGearMark(), 0);
  EXPECT_FLOAT_EQ(cc->scroll_->value(), 0.f);
  EXPECT_TRUE(shown(cc->forwardGear_));
  if (!parking) {
    EXPECT_TRUE(shown(cc->race));
    EXPECT_FALSE(shown(cc->brake));
  }

  // NaN withdraws the override, so neither pedal is held from here on.
  Input::setAxisOverride("Vertical", NAN);
  // The last step holds only outside parking, because in parking mode selecting reverse shifts the
  // gearbox directly.
  if (parking) return;
  cc->gearup();  // R tapped; the gearbox swaps only once the reverse pedal is held
  advance(0.5);
  EXPECT_EQ(selectedGearMark(), 2);
  EXPECT_GE(car->currentGear, 0);
}
// The parameter is the parking flag, so false runs as Career and true as Parking.
INSTANTIATE_TEST_SUITE_P(Modes, CockpitFollow, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Parking" : "Career"; });

TEST_F(CockpitTest, TwoThrottlePressesStartTheEngineOnceAndTheTimerASecondLater) {
  EXPECT_FALSE(car->engineRunning);
  cc->RaceClickEngineStart();
  EXPECT_TRUE(car->engineRunning);
  EXPECT_TRUE(cc->EngineOnOff->child(0)->activeSelf());
  EXPECT_FALSE(cc->EngineOnOff->child(1)->activeSelf());
  EXPECT_FALSE(cc->button_.engineOnOff_->interactable);
  // With the engine killed by hand, a second start would show up as a running engine.
  car->KillEngine();
  advance(0.5);
  cc->RaceClickEngineStart();  // the second press starts nothing
  EXPECT_FALSE(car->engineRunning);
  // The two waits add up to 0.95 s since the first press, just short of the second after which the
  // timer starts; the next 0.1 s crosses it.
  advance(0.45);
  EXPECT_FALSE(GameManager::Instance().isTime);
  advance(0.1);
  EXPECT_TRUE(GameManager::Instance().isTime);
  EXPECT_FALSE(cc->dnrOnOff->activeSelf());
  EXPECT_FALSE(cc->EngineOnOff->child(0)->activeSelf());
  EXPECT_TRUE(cc->button_.engineOnOff_->interactable);
  advance(1);
  EXPECT_FALSE(cc->IsInvoking("EngineStartStopTime")) << "only one start was scheduled";
  cc->engineStartStop();  // the engine button is not a stop
  EXPECT_TRUE(car->engineRunning);
}

TEST_F(CockpitTest, StartingTheEngineStopsTheEngineLampsAnimation) {
  auto* anim = cc->EngineOnOff->AddComponent<Animator>();
  // Makes sure the animator begins enabled, otherwise the check after the start would prove
  // nothing.
  ASSERT_TRUE(anim->enabled());
  cc->engineStartStop();
  EXPECT_FALSE(anim->enabled());
}

TEST_F(CockpitTest, StartUpHidesTheBrakeAndReleasesTheHandBrakeAfterASecond) {
  // Pressed after the start-up timer began but before it fires, so the flag has to be cleared by
  // the timer.
  cc->handBrakeDown();
  EXPECT_TRUE(rccCustomControl::handBrakeFlag());
  advance(1.05);
  EXPECT_FALSE(cc->brake->activeSelf());
  EXPECT_FALSE(rccCustomControl::handBrakeFlag());
}

TEST_F(CockpitTest, ParkingHandBrakeFreezesTheBusHalfASecondLater) {
  GameManager::Instance().isParkingMode = true;
  Rigidbody* body = car->rigid();
  cc->handBrakeDown();
  // The checks at 0.45 s and 0.55 s bracket the half second between the button and the freeze.
  advance(0.45);
  EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
  advance(0.1);
  EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeAll);
  cc->handBrakeUp();
  // Only about 0.55 s have passed, so the flag was cleared by handBrakeUp and not by the start-up
  // release at one second.
  EXPECT_FALSE(rccCustomControl::handBrakeFlag());
  // Letting go is delayed as well, so the constraints are read only after another 0.55 s.
  advance(0.55);
  EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
  cc->backBtnDown();
  EXPECT_TRUE(rccCustomControl::pedalHeldFlag());
  cc->backBtnUp();
  EXPECT_FALSE(rccCustomControl::pedalHeldFlag());
}

TEST_F(CockpitTest, AtMostOneIndicatorIsLit) {
  struct Step {
    int press;
    // The presses build on each other: 1 is left and 2 is right, a second press of the lit side
    // turns it off, and pressing the other side moves the light across. The final 3 and 0 come
    // with both sides dark and must light neither.
    bool left, right;
  } steps[] = {{1, true, false}, {2, false, true}, {2, false, false}, {2, false, true},
               {1, true, false}, {1, false, false}, {3, false, false}, {0, false, false}};
  for (const Step& s : steps) {
    cc->IndicatorOnOff(s.press);
    EXPECT_EQ(lit(cc->indicattorLeft), s.left) << s.press;
    EXPECT_EQ(lit(cc->indicattorRight), s.right) << s.press;
  }
}

TEST_F(CockpitTest, HeadlightButtonCyclesDarkBrightWhite) {
  const Color expected[] = {rccCustomControl::kDarkGreen, rccCustomControl::kBrightGreen,
                            rccCustomControl::kWhite, rccCustomControl::kDarkGreen};
  auto* img = cc->headLightOnOff->GetComponent<Image>();
  // The fourth press is back at the first colour, so the cycle has three steps and the state
  // counter stands at 1 again.
  for (const Color& c : expected) {
    cc->headlights();
    EXPECT_EQ(img->color, c);
  }
  EXPECT_EQ(cc->headlightState(), 1);
}

TEST_F(CockpitTest, MaximumSpeedByButton) {
  struct Case {
    int x;
    float speed;
  } cases[] = {{0, 77.f}, {1, 30.f}, {2, 45.f}, {3, 60.f}, {4, 60.f}, {-1, 60.f}};
  // A speed that none of the buttons sets, so the first row shows that button 0 leaves the car's
  // own maximum alone. The last two rows, with numbers outside the choices, end at the same 60 as
  // button 3.
  car->maxspeed = 77.f;
  for (const Case& c : cases) {
    cc->SetBusMaxSpeed(c.x);
    EXPECT_FLOAT_EQ(car->maxspeed, c.speed) << c.x;
  }
}

TEST_F(CockpitTest, MirrorsAndDashboardToggleWithTheirButtonColours) {
  // The bus number picks the entry of sideMirror_, so only index 1 of the three may change.
  GameManager::Instance().bus.number = 1;
  for (int i = 0; i < 3; ++i) cc->sideMirror_.push_back(make("Mirror", nullptr, false));
  cc->sideMirror = make("Glass", nullptr, false);
  cc->button_.sideMirrorOnOff = make("MirrorBtn", nullptr)->AddComponent<Image>();
  // This handler switches the bus's mirror and the separate glass object together; sideMirrors
  // below switches only the former.
  cc->sideMirrorOnOff();
  EXPECT_TRUE(cc->sideMirror_[1]->activeSelf());
  EXPECT_FALSE(cc->sideMirror_[0]->activeSelf());
  EXPECT_TRUE(cc->sideMirror->activeSelf());
  EXPECT_EQ(cc->button_.sideMirrorOnOff->color, rccCustomControl::kBrightGreen);
  cc->sideMirrors();
  EXPECT_FALSE(cc->sideMirror_[1]->activeSelf());
  EXPECT_TRUE(cc->sideMirror->activeSelf()) << "the plain mirror button leaves the second object";
  EXPECT_EQ(cc->button_.sideMirrorOnOff->color, rccCustomControl::kWhite);

  // The dashboard starts visible and its colours run the other way round from the mirror's: bright
  // green while it is hidden, white while it shows.
  cc->dashBoard_ = make("Dash", nullptr);
  cc->button_.controlsOnOff = make("DashBtn", nullptr)->AddComponent<Image>();
  cc->ControlOnOff();
  EXPECT_FALSE(cc->dashBoard_->activeSelf());
  EXPECT_EQ(cc->button_.controlsOnOff->color, rccCustomControl::kBrightGreen);
  cc->ControlOnOff();
  EXPECT_TRUE(cc->dashBoard_->activeSelf());
  EXPECT_EQ(cc->button_.controlsOnOff->color, rccCustomControl::kWhite);
}

TEST_F(CockpitTest, ButtonSoundThreeDoesNotRestartWhileTheOthersDo) {
  struct Case {
    int n;
    bool restarts;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Stops the previous case's clip, so that sound 3 also begins from silence and has to start on
    // its first press.
    cc->gpSounds->Stop();
    cc->GamePlayBtnSound(c.n);
    // Half a second puts the playback position well past the 0.2 s limit used below, while the
    // two-second clip is still running. A restart drops the position to about one frame; without
    // one it stays above 0.5 s.
    advance(0.5);
    ASSERT_TRUE(cc->gpSounds->isPlaying());
    cc->GamePlayBtnSound(c.n);
    frames(1);
    EXPECT_EQ(cc->gpSounds->time() < 0.2f, c.restarts) << cc->gpSounds->time();
    EXPECT_EQ(cc->gpSounds->clip, cc->gpClips[c.n]);
  }
}

TEST_F(CockpitTest, NoCockpitSoundWithSoundEffectsOff) {
  // Cleared here because the fixture turns sound effects on for the other tests.
  GameManager::Instance().isSound = false;
  for (int n = 0; n < 5; ++n) {
    cc->GamePlayBtnSound(n);
    // The clips last two seconds, so one that had been started would still be playing after this
    // frame.
    frames(1);
    EXPECT_FALSE(cc->gpSounds->isPlaying()) << n;
  }
}

}  // namespace
}  // namespace cb::test
