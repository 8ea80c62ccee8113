// The on-screen wheel, the cab's 3D wheel, the holding brake and the input
// adapter, each on the smallest scene that shows its rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/WheelCollider.h"
#include "platform/ui/UiSystem.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/OmniVehicleInput.h"
#include "vehicle/WheelParts.h"
#include "vehicle/onscreen_steer.h"

namespace cb::test {
namespace {

class ControlsTest : public EngineTest {
 protected:
  ControlsTest() { resetShared(); }
  ~ControlsTest() override {
    resetShared();
    CarSettings::mode = ControlMode::SteeringWheel;
  }

 private:
  /// The input and the bus's shared flags outlive a test: start and end clean.
  static void resetShared() {
    Input::reset();
    omni::reset();
    AddBrakeTorque::isHandBrake = false;
    AddBrakeTorque::isBreakPreessMe = false;
  }
};

// --- AddBrakeTorque ----------------------------------------------------------

struct BrakeCase {
  const char* label;
  bool handBrake, pedalHeld;
  float vertical;
  float expected;  // brake torque after one step; 7 = left as it was
};

class HoldingBrakeTest : public ControlsTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(HoldingBrakeTest, AppliesItsTorqueOnlyWithoutInput) {
  const BrakeCase& c = GetParam();
  GameObject* g = GameObject::Create("Wheel_FL");
  auto* wheel = g->AddComponent<WheelCollider>();
  auto* hold = g->AddComponent<AddBrakeTorque>();
  frames(1);
  AddBrakeTorque::isHandBrake = c.handBrake;
  AddBrakeTorque::isBreakPreessMe = c.pedalHeld;
  if (c.vertical != 0) Input::setAxisOverride("Vertical", c.vertical);
  wheel->brakeTorque = 7;
  frames(1);
  EXPECT_EQ(wheel->brakeTorque, c.expected);
  EXPECT_EQ(hold->wheel.get(), wheel);  // found on its own object
  Input::setAxisOverride("Vertical", NAN);
}

INSTANTIATE_TEST_SUITE_P(
    Brakes, HoldingBrakeTest,
    ::testing::Values(BrakeCase{"handBrakeOn", true, false, 0, 150000.f},
                      BrakeCase{"handBrakeOff", false, false, 0, 1000.f},
                      BrakeCase{"pedalHeld", true, true, 0, 7.f},
                      BrakeCase{"verticalAxisMoved", true, false, -0.4f, 7.f}),
    [](const auto& i) { return std::string(i.param.label); });

// --- the cab's steering wheel ---------------------------------------------------

TEST_F(ControlsTest, CabWheelFollowsTheSharedAngleOnlyAtNormalTimeScale) {
  GameObject* g = GameObject::Create("SteeringWheel");
  g->transform().setLocalEulerAngles({-30, 0, 0});
  g->AddComponent<steering>();
  omni::steer_angle = 90;
  frames(1);
  EXPECT_NEAR(g->transform().localEulerAngles().z, 90, 1e-3);
  EXPECT_NEAR(g->transform().localEulerAngles().x, 330, 1e-3);  // its own tilt kept
  for (float scale : {0.f, 0.5f}) {
    Time::setTimeScale(scale);
    omni::steer_angle = 30;
    frames(3);
    EXPECT_NEAR(g->transform().localEulerAngles().z, 90, 1e-3) << "time scale " << scale;
  }
  Time::setTimeScale(1);
  frames(1);
  EXPECT_NEAR(g->transform().localEulerAngles().z, 30, 1e-3);
}

TEST_F(ControlsTest, WheelMeshCopiesOnlyTheSpinOfItsReference) {
  GameObject* tyre = GameObject::Create("Tyre");
  GameObject* axle = GameObject::Create("Axle", tyre);
  GameObject* hub = GameObject::Create("Hub");
  hub->AddComponent<WheelRotation>()->wheelRotation_ = axle;
  tyre->transform().setLocalRotation(quatFromEuler({40, 25, 0}));  // spinning and steered
  frames(1);
  const Vec3 e = hub->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 40, 1e-3);
  EXPECT_NEAR(e.y, 0, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
}

// --- the input adapter -----------------------------------------------------------

TEST_F(ControlsTest, AdapterClampsSharedAxesAndKeepsThemWhileTheBusIsHeld) {
  CarSettings::mode = ControlMode::Joystick;
  GameObject* g = GameObject::Create("Bus");
  g->AddComponent<OmniVehicleInput>();  // before the controller, as on the buses
  auto* car = g->AddComponent<CarController>();
  frames(1);  // the first frame runs no physics step
  omni::haxis = 2.f;
  omni::vaxis = -0.5f;
  omni::hbrake = 3.f;
  frames(1);
  EXPECT_EQ(car->steerInput, 1.f);
  EXPECT_EQ(car->throttleInput, 0.f);
  EXPECT_EQ(car->brakeInput, 0.5f);
  EXPECT_EQ(car->handbrakeInput, 1.f);
  omni::can_drive = true;  // a stop holds the bus
  omni::haxis = -1.f;
  omni::vaxis = 1.f;
  omni::hbrake = 0.f;
  frames(2);
  EXPECT_EQ(car->steerInput, 1.f);
  EXPECT_EQ(car->brakeInput, 0.5f);
  omni::can_drive = false;
  frames(1);
  EXPECT_EQ(car->steerInput, -1.f);
  EXPECT_EQ(car->throttleInput, 1.f);
  EXPECT_EQ(car->brakeInput, 0.f);
}

// --- the on-screen wheel ------------------------------------------------------------

class OnscreenWheelTest : public ControlsTest {
 protected:
  OnscreenWheelTest() {
    GameObject* g = GameObject::Create("SteeringWheelUI");
    wheel = g->AddComponent<onscreen_steer>();
    frames(1);
    c = wheel->center();
  }
  /// A pointer `r` pixels from the centre at `deg` clockwise from straight up.
  Vec2 at(float deg, float r = 100.f) const {
    return c + r * Vec2(std::sin(deg * kDeg2Rad), std::cos(deg * kDeg2Rad));
  }
  void hold(Vec2 p) {
    Input::setPointer(p, true);
    frames(1);
  }
  void release(Vec2 p) {
    Input::setPointer(p, false);
    frames(1);
  }
  /// Drags clockwise (or back) from `from` to `to` degrees in 5-degree frames.
  void drag(float from, float to) {
    const float step = to > from ? 5.f : -5.f;
    for (float a = from; (step > 0 ? a <= to : a >= to); a += step) hold(at(a));
  }
  onscreen_steer* wheel = nullptr;
  Vec2 c;
};

// The wheel is drawn in the immediate-mode pass, over every panel: while
// the loading cover shows it is not drawn at all.
TEST_F(OnscreenWheelTest, IsNotDrawnOverTheLoadingCover) {
  GameObject* cover = GameObject::Create("Loading");
  wheel->coveredBy = cover;
  auto wheelsDrawn = [&] {
    int n = 0;
    for (const UiDrawCmd& d : engine->system<UiSystem>()->immediate().cmds)
      if (d.texture == wheel->wheelTexture2 && !d.texture.empty()) ++n;
    return n;
  };
  wheel->wheelTexture2 = "hud_wheel";
  frames(1);
  EXPECT_EQ(wheelsDrawn(), 0) << "under the cover";
  cover->SetActive(false);
  frames(1);
  EXPECT_EQ(wheelsDrawn(), 1) << "the cover lifted";
}

TEST_F(OnscreenWheelTest, SitsInTheBottomRightCorner) {
  EXPECT_EQ(wheel->position().x, 1280 - 256 - 10);
  EXPECT_EQ(wheel->position().y, 720 - 256 - 10);
  EXPECT_EQ(c, Vec2(1142, 138));
}

TEST_F(OnscreenWheelTest, TwoClockwiseTurnsStopAtTheMaximum) {
  drag(0, 720);
  EXPECT_EQ(wheel->angle(), 500.f);
  EXPECT_EQ(omni::haxis, 1.f);
  EXPECT_EQ(omni::steer_angle, 500.f);
  EXPECT_FLOAT_EQ(wheel->GetAngle(), 1.f);
}

TEST_F(OnscreenWheelTest, ReturnsAtTwoHundredDegreesASecondWithAnOvershootFrame) {
  drag(0, 300);  // about 300: the frames crossing the bottom point turn less
  const float a0 = wheel->angle();
  ASSERT_GT(a0, 280.f);
  release(at(300));
  EXPECT_FALSE(wheel->held());
  frames(1);  // free from here on: 4 degrees a frame (200 °/s at 0.02 s)
  EXPECT_NEAR(wheel->angle(), a0 - 4, 1e-3);
  int guard = 0;
  float published = omni::haxis;
  while (wheel->angle() != 0.f && guard++ < 200) {
    published = omni::haxis;
    frames(1);
  }
  EXPECT_NEAR((guard + 1) * 0.02, a0 / 200.f, 0.03);  // 300 degrees would take 1.5 s
  // The overshoot frame zeroes the angle but publishes nothing new...
  EXPECT_EQ(wheel->angle(), 0.f);
  if (std::fmod(a0, 4.f) > 1e-3f) {
    EXPECT_EQ(omni::haxis, published);
  }
  frames(1);  // ...the next frame publishes 0.
  EXPECT_EQ(omni::haxis, 0.f);
  EXPECT_EQ(omni::steer_angle, 0.f);
}

TEST_F(OnscreenWheelTest, FingerNearTheCentreLeavesTheAngleAlone) {
  drag(0, 90);
  const float a = wheel->angle();
  for (float deg = 90; deg <= 270; deg += 15) hold(at(deg, 15.f));
  EXPECT_EQ(wheel->angle(), a);
}

TEST_F(OnscreenWheelTest, PressOutsideStartsNoHoldButADragLeavingKeepsIt) {
  hold(at(0, 200));  // outside the 256-pixel square
  EXPECT_FALSE(wheel->held());
  release(at(0, 200));
  hold(at(0));
  ASSERT_TRUE(wheel->held());
  hold(at(90, 400));  // far outside, still held
  EXPECT_TRUE(wheel->held());
  EXPECT_NEAR(wheel->angle(), 90, 1e-2);
  release(at(90, 400));
  EXPECT_FALSE(wheel->held());
}

TEST_F(OnscreenWheelTest, GrabbingElsewhereJumpsByTheDifferenceOfPointerAngles) {
  drag(0, 90);  // the hold ends with the pointer at 90 degrees
  release(at(90));
  for (int i = 0; i < 100 && wheel->angle() != 0.f; ++i) frames(1);
  ASSERT_EQ(wheel->angle(), 0.f);
  hold(at(135));  // press: the hold begins
  EXPECT_EQ(wheel->angle(), 0.f);
  hold(at(135));  // first held frame: 135 - 90
  EXPECT_NEAR(wheel->angle(), 45, 1e-2);
}

}  // namespace
}  // namespace cb::test
