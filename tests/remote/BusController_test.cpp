// Remote, game-pad, tilt and button driving into omni's shared axes.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "remote/BusController.h"
#include "remote/CarHandler.h"
#include "remote/NetworkHandler.h"
#include "remote/Register.h"
#include "session/GameManager.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// The remote statics, game manager, input and omni values outlive an engine, so both the
// constructor and the destructor clear them; a test starts from the same state whichever test ran
// before it.
class BusDriving : public EngineTest {
 protected:
  BusDriving() {
    resetRemoteStatics();
    GameManager::Instance().resetForTests();
    Input::reset();
    omni::reset();
  }
  ~BusDriving() override {
    // The engine goes first, so whatever its objects do while being destroyed is wiped by the
    // resets that follow.
    engine.reset();
    resetRemoteStatics();
    GameManager::Instance().resetForTests();
    Input::reset();
    omni::reset();
  }
  // A viewer-mode level with the link handler, the car profile and the controller.
  void viewerLevel(bool withCarHandler = true) {
    // Set before the frame at the end, which is the first one the new components run in.
    GameManager::Instance().isVRmode = true;
    link = GameObject::Create("Handler")->AddComponent<NetworkHandler>();
    // With false, car stays null, so such a test must not touch it.
    if (withCarHandler) car = GameObject::Create("CarHandler")->AddComponent<CarHandler>();
    bus = GameObject::Create("BusController")->AddComponent<BusController>();
    frame();
  }
  void frame() { engine->step(1.0 / 60.0); }
  // Joysticks are numbered from 1; axis 0 is steering and axis 1 is the throttle. The values hold
  // for later frames until they are set again or Input is reset.
  void pad(float h, float v) {
    Input::setJoysticks({"pad"});
    Input::setJoystickAxis(1, 0, h);
    Input::setJoystickAxis(1, 1, v);
  }

  NetworkHandler* link = nullptr;
  CarHandler* car = nullptr;
  BusController* bus = nullptr;
};

struct PedalCase {
  int race, brake;
  float vaxis;
};
class RemotePedals : public BusDriving, public ::testing::WithParamInterface<PedalCase> {};

// The pedals are written straight into the profile, so no datagram or socket is involved and the
// single frame only has to combine them.
TEST_P(RemotePedals, TheBrakeWinsOverTheAccelerator) {
  viewerLevel();
  link->connected_ = true;
  car->race_ = GetParam().race;
  car->break_ = GetParam().brake;
  // 0.4 is none of the values the other tests expect of the hand brake (0, 0.3 and 1), so a write
  // by the remote path would show.
  omni::hbrake = 0.4f;
  frame();
  EXPECT_EQ(omni::vaxis, GetParam().vaxis);
  EXPECT_EQ(omni::hbrake, 0.4f) << "the remote leaves the hand brake alone";
}

// Both pedals down gives -1, full braking. The value 255 gives the same 1 as a 1 does: a pedal is
// either pressed or not, never scaled.
INSTANTIATE_TEST_SUITE_P(Remote, RemotePedals,
                         ::testing::Values(PedalCase{1, 1, -1.f}, PedalCase{1, 0, 1.f}, PedalCase{0, 1, -1.f},
                                           PedalCase{0, 0, 0.f}, PedalCase{255, 0, 1.f}));

TEST_F(BusDriving, LinkedRemoteSteersWithTheProfilesSmoothedValue) {
  viewerLevel();
  link->connected_ = true;
  pad(0.9f, 0.9f);  // ignored while linked
  car->temp_steer = -0.5f;
  frame();
  // This also fixes the order inside a frame: the profile must smooth before the controller
  // copies, or haxis would still hold the previous value, 0.
  EXPECT_NEAR(omni::haxis, car->steering, 1e-6f);
  EXPECT_LT(omni::haxis, 0.f);
  EXPECT_GT(omni::haxis, -0.5f) << "smoothed, not yet at the target";
}

TEST_F(BusDriving, ADroppedLinkFallsBackToTheGamePadAndWithoutOneToZero) {
  viewerLevel();
  link->connected_ = true;
  car->race_ = 1;
  frame();
  EXPECT_EQ(omni::vaxis, 1.f);
  // race_ is still 1 here, so the zero below shows that a stale pedal stops counting as soon as
  // the link is down.
  link->connected_ = false;
  frame();
  EXPECT_EQ(omni::vaxis, 0.f) << "no pad: both axes 0";
  EXPECT_EQ(omni::haxis, 0.f);
  pad(-0.6f, 0.8f);
  Input::setJoystickButton(1, 0, true);
  frame();
  EXPECT_NEAR(omni::haxis, -0.6f, 1e-6f);
  EXPECT_NEAR(omni::vaxis, 0.8f, 1e-6f);
  EXPECT_EQ(omni::hbrake, 1.f) << "pad button 0 is the hand brake";
  Input::setJoystickButton(1, 0, false);
  frame();
  EXPECT_EQ(omni::hbrake, 0.f);
}

TEST_F(BusDriving, WithoutAnObjectNamedCarHandlerThePadDrives) {
  viewerLevel(false);
  // The link alone is not enough: with no profile to read from, the controller has to fall through
  // to the pad instead of giving zero.
  link->connected_ = true;
  pad(0.3f, -1.f);
  frame();
  EXPECT_NEAR(omni::haxis, 0.3f, 1e-6f);
  EXPECT_EQ(omni::vaxis, -1.f);
}

TEST_F(BusDriving, NeutralHoldsTheBusWhateverTheInputsUntilDriveIsPressed) {
  viewerLevel();
  link->connected_ = true;
  car->race_ = 1;
  bus->neutralBtn();
  for (int i = 0; i < 5; ++i) {
    // Pressed again before each frame, so neutral has to win over a fresh on-screen press as well
    // as over the remote's held pedal.
    bus->raceDown();
    frame();
    EXPECT_EQ(omni::vaxis, 0.f);
    EXPECT_EQ(omni::hbrake, 1.f);
  }
  link->connected_ = false;
  pad(0, 1);
  frame();
  EXPECT_EQ(omni::vaxis, 0.f) << "the pad too";
  // The pad is still pushed fully forward, so leaving neutral lets it through on the next frame
  // and releases the hand brake with it.
  bus->driveBtn();
  frame();
  EXPECT_EQ(omni::vaxis, 1.f);
  EXPECT_EQ(omni::hbrake, 0.f);
}

// viewerLevel is not used here, so no link or profile exists and the on-screen pedals are the only
// input under test.
TEST_F(BusDriving, ReleasingTheGasLeavesALightHandBrake) {
  GameObject::Create("BusController")->AddComponent<BusController>();
  frame();
  bus = GameObject::Find("BusController")->GetComponent<BusController>();
  bus->raceDown();
  // Checked without a frame in between: the button handler writes the shared axis itself.
  EXPECT_EQ(omni::vaxis, 1.f);
  bus->raceUp();
  frame();
  EXPECT_EQ(omni::vaxis, 0.f);
  EXPECT_FLOAT_EQ(omni::hbrake, 0.3f);
  frame();
  EXPECT_FLOAT_EQ(omni::hbrake, 0.3f) << "kept until the pedal or the hand brake changes it";
  bus->raceDown();
  EXPECT_EQ(omni::hbrake, 0.f);
  bus->raceUp();
  // The full hand brake replaces the light 0.3 left by raceUp, and letting go of it gives 0 rather
  // than going back to 0.3.
  bus->HandBrakeDown();
  EXPECT_EQ(omni::hbrake, 1.f);
  bus->HandBrakeUp();
  EXPECT_EQ(omni::hbrake, 0.f);
  bus->reverseBtn();
  bus->raceDown();
  EXPECT_EQ(omni::vaxis, -1.f) << "reverse gear turns the pedal backwards";
}

// The first number is the sideways tilt, the second the steering axis expected from it.
class TiltSteering : public BusDriving, public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(TiltSteering, OutsideViewerModeSteersByTheSignedSquareOfTheTilt) {
  GameObject::Create("BusController")->AddComponent<BusController>();
  Input::setAcceleration({GetParam().first, 0, -1});
  frame();
  frame();
  EXPECT_NEAR(omni::haxis, GetParam().second, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Tilt, TiltSteering,
                         ::testing::Values(std::pair{0.5f, 0.25f}, std::pair{-0.5f, -0.25f}, std::pair{0.f, 0.f},
                                           std::pair{1.f, 1.f}, std::pair{-0.1f, -0.01f}));

TEST_F(BusDriving, AtLevelStartTheSharedValuesAreClearedAndTheViewerControlsShown) {
  // Values left over from an earlier level; each differs from its cleared state, so the checks
  // below cannot pass by default.
  omni::haxis = omni::vaxis = omni::hbrake = omni::steer_angle = 0.7f;
  omni::can_drive = true;
  omni::tpicked = 3;
  GameManager::Instance().isVRmode = true;
  GameObject* controls = GameObject::Create("ViewerControls");
  controls->SetActive(false);
  auto* b = GameObject::Create("BusController")->AddComponent<BusController>();
  b->onScreenControl = controls;
  frame();
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_FALSE(omni::can_drive);
  EXPECT_EQ(omni::tpicked, 0);
  EXPECT_EQ(omni::steer_angle, 0.f);
}

}  // namespace
}  // namespace cb::test
