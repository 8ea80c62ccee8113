// The car package driving the real bus prefabs on a flat track in real
// Bullet physics, through the touch buttons a player presses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/car/CarCamera.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/car/CarTouchButton.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"

namespace cb::test {
namespace {

/// Remembers the slowest body speed seen staying in its trigger.
class ZoneWatch : public Component {
 public:
  int stays = 0;
  float slowest = 1e9f;
  void OnTriggerStay(Collider* c) override {
    if (c->name() != "ve_Bus_SP_collider_base" || !c->attachedRigidbody()) return;
    ++stays;
    slowest = std::min(slowest, glm::length(c->attachedRigidbody()->velocity()));
  }
};

std::string track(int bus) {
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 100],
     "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 500]}}]},
    {"name": "StopZone", "position": [0, 1.5, 40],
     "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 3, 16]}}]},
    {"prefab": "buses/bus)" + std::to_string(bus) + R"(", "name": "Bus", "position": [0, 0.2, 0]},
    {"name": "Throttle", "components": [{"type": "CarTouchButton", "fields": {"kind": 0}}]},
    {"name": "Brake", "components": [{"type": "CarTouchButton", "fields": {"kind": 1}}]},
    {"name": "Left", "components": [{"type": "CarTouchButton", "fields": {"kind": 2}}]},
    {"name": "Right", "components": [{"type": "CarTouchButton", "fields": {"kind": 3}}]},
    {"name": "rccCamera", "components": [{"type": "CarCamera"}]}
  ]})";
}

class BusDrivingTest : public EngineTest {
 protected:
  BusDrivingTest() {
    Input::reset();
    omni::reset();
    AddBrakeTorque::isHandBrake = false;
    AddBrakeTorque::isBreakPreessMe = false;
    CarSettings::mode = ControlMode::TouchButtons;
  }
  ~BusDrivingTest() override { CarSettings::mode = ControlMode::SteeringWheel; }

  void load(int bus = 0) {
    loadSceneText(track(bus));
    car = CarSettings::activePlayerVehicle();
    ASSERT_NE(car, nullptr);
    rb = car->rigid();
    advance(1.0);  // settle on the suspension
  }
  void press(const char* button, bool down) {
    GameObject::Find(button)->GetComponent<CarTouchButton>()->pressing = down;
    // The HUD's brake button also tells the wheel brakes the pedal is held,
    // so their idle holding torque stays off while it is.
    if (std::string(button) == "Brake") AddBrakeTorque::isBreakPreessMe = down;
  }
  Vec3 pos() const { return car->transform().position(); }
  float speed() const { return glm::length(rb->velocity()); }  // units per second

  CarController* car = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(BusDrivingTest, SettlesOnItsWheelsUprightAndStaysPut) {
  load();
  advance(2.0);
  EXPECT_LT(speed(), 0.05f);
  EXPECT_GT(car->transform().up().y, 0.999f);
  EXPECT_NEAR(pos().x, 0.f, 0.05f);
  EXPECT_NEAR(pos().z, 0.f, 0.05f);
  for (WheelCollider* w : car->gameObject().GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(w->isGrounded());
}

struct Manoeuvre {
  const char* label;
  std::array<const char*, 2> buttons;
  // Expected sign of the move along x and z after the run (0: don't care).
  int dx, dz;
};

class ManoeuvreTest : public BusDrivingTest, public ::testing::WithParamInterface<Manoeuvre> {};

TEST_P(ManoeuvreTest, MovesTheWayThePedalsAndSteeringSay) {
  load();
  const Manoeuvre& m = GetParam();
  const Vec3 start = pos();
  for (const char* b : m.buttons)
    if (b) press(b, true);
  advance(6.0);
  const Vec3 d = pos() - start;
  if (m.dz) {
    EXPECT_GT(d.z * float(m.dz), 5.f) << "moved " << d.z << " along z";
  }
  if (m.dx) {
    EXPECT_GT(d.x * float(m.dx), 2.f) << "moved " << d.x << " along x";
  }
  EXPECT_GT(car->transform().up().y, 0.98f);  // still on its wheels
}

INSTANTIATE_TEST_SUITE_P(
    Driving, ManoeuvreTest,
    ::testing::Values(Manoeuvre{"drive", {"Throttle", nullptr}, 0, 1},
                      // Automatic gearbox: the brake held at a standstill reverses.
                      Manoeuvre{"reverse", {"Brake", nullptr}, 0, -1},
                      Manoeuvre{"right", {"Throttle", "Right"}, 1, 1},
                      Manoeuvre{"left", {"Throttle", "Left"}, -1, 1}),
    [](const auto& i) { return std::string(i.param.label); });

TEST_F(BusDrivingTest, StopsInsideTheZoneBelowHoldSpeedAndHoldsOnTheWheelBrakes) {
  load();
  auto* zone = GameObject::Find("StopZone")->AddComponent<ZoneWatch>();
  press("Throttle", true);
  for (int i = 0; i < 1500 && pos().z < 28.f; ++i) frames(1);  // brake early enough to stop inside
  press("Throttle", false);
  press("Brake", true);
  for (int i = 0; i < 500 && speed() > 0.05f; ++i) frames(1);
  press("Brake", false);  // let go before the gearbox would reverse
  advance(3.0);
  EXPECT_GT(zone->stays, 0);
  EXPECT_LT(zone->slowest, 0.3f);
  EXPECT_LT(speed(), 0.3f);
  const float restZ = pos().z;
  EXPECT_GT(restZ, 32.f);
  EXPECT_LT(restZ, 48.f);
  advance(3.0);  // nothing pressed: the idle wheel brakes hold it
  EXPECT_NEAR(pos().z, restZ, 0.05f);
}

TEST_F(BusDrivingTest, KinematicHoldStopsTheMovingBusDead) {
  load();
  press("Throttle", true);
  advance(4.0);
  ASSERT_GT(speed(), 3.f);
  rb->setKinematic(true);
  const Vec3 held = pos();
  advance(1.0);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  EXPECT_LT(glm::length(pos() - held), 1e-3f);
  press("Throttle", false);
  rb->setKinematic(false);
  advance(0.5);
  EXPECT_LT(speed(), 0.5f);
}

TEST_F(BusDrivingTest, MaximumSpeedCapsTheEngine) {
  load(2);
  car->SetMaxSpeed(30);
  press("Throttle", true);
  float fastest = 0;
  for (int i = 0; i < 1000; ++i) {
    frames(1);
    fastest = std::max(fastest, car->speed);
  }
  EXPECT_GT(fastest, 27.f);
  EXPECT_LT(fastest, 32.f);
  EXPECT_GT(car->currentGear, 0);  // shifted up on the way
}

TEST_F(BusDrivingTest, SemiAutomaticGearChangeTakesTheShiftDelayThenReverses) {
  load();
  car->SetSemiAutomatic(true);
  car->ChangeGear(-1);
  EXPECT_TRUE(car->changingGear);
  EXPECT_EQ(car->currentGear, 0);
  advance(car->gearShiftingDelay + 0.1);
  EXPECT_EQ(car->currentGear, -1);
  EXPECT_FALSE(car->changingGear);
  const float z0 = pos().z;
  press("Throttle", true);
  advance(4.0);
  EXPECT_LT(pos().z, z0 - 2.f);
  // Neutral: the engine no longer drives.
  press("Throttle", false);
  advance(3.0);
  press("Brake", true);
  for (int i = 0; i < 500 && speed() > 0.05f; ++i) frames(1);
  press("Brake", false);
  car->NGear = true;
  const float z1 = pos().z;
  press("Throttle", true);
  advance(2.0);
  EXPECT_NEAR(pos().z, z1, 0.3f);
}

TEST_F(BusDrivingTest, ChaseCameraSitsBehindAndAboveTheBus) {
  load();
  press("Throttle", true);
  advance(5.0);
  GameObject* cam = GameObject::Find("rccCamera");
  const Vec3 toBus = pos() - cam->transform().position();
  EXPECT_GT(toBus.z, 5.f);                      // behind
  EXPECT_GT(cam->transform().position().y, 3.f);  // above
  EXPECT_GT(glm::dot(glm::normalize(toBus), cam->transform().forward()), 0.95f);  // looking at it
}

// Keyboard steering eases in and centres; a tap is not full lock, and the
// same hold turns less at speed.
TEST_F(BusDrivingTest, KeyboardSteeringEasesInCentresAndSlowsWithSpeed) {
  load();
  auto hold = [&](KeyCode k, double s) {
    Input::setKey(k, true);
    advance(s);
    Input::setKey(k, false);
  };
  hold(KeyCode::RightArrow, 0.1);
  EXPECT_GT(car->steerInput, 0.02f);
  EXPECT_LT(car->steerInput, 0.15f) << "a tap turns a little";
  advance(0.6);
  EXPECT_EQ(car->steerInput, 0.f) << "let go, it centres";
  hold(KeyCode::LeftArrow, 1.2);
  EXPECT_EQ(car->steerInput, -1.f) << "held, it reaches full lock";
  advance(0.6);
  EXPECT_EQ(car->steerInput, 0.f);
  hold(KeyCode::RightArrow, 0.3);
  const float atRest = car->steerInput;
  advance(0.6);
  press("Throttle", true);
  for (int i = 0; i < 2000 && car->speed < 40.f; ++i) frames(1);
  hold(KeyCode::RightArrow, 0.3);
  EXPECT_LT(car->steerInput, 0.65f * atRest) << "at 40 km/h the same hold turns less";
}

// Braking to a stop and holding the brake a moment does not roll backwards;
// holding it on engages reverse.
TEST_F(BusDrivingTest, BrakeHeldAtAStandstillReversesOnlyAfterItsDelay) {
  load();
  press("Throttle", true);
  for (int i = 0; i < 2000 && car->speed < 30.f; ++i) frames(1);
  press("Throttle", false);
  press("Brake", true);
  for (int i = 0; i < 500 && speed() > 0.05f; ++i) frames(1);
  advance(car->reverseDelay * 0.5);
  EXPECT_EQ(car->direction, 1) << "just stopped: still in a forward gear";
  EXPECT_LT(speed(), 0.1f);
  advance(car->reverseDelay + car->gearShiftingDelay + 0.1);
  EXPECT_EQ(car->direction, -1) << "held on: reverse";
}

// From city speed (40 km/h) the full brake stops every bus within a stop zone.
TEST_F(BusDrivingTest, FullBrakeStopsFromFortyInsideAStopZone) {
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    engine.reset();
    engine = std::make_unique<Engine>();
    load(n);
    press("Throttle", true);
    for (int i = 0; i < 4000 && car->speed < 40.f; ++i) frames(1);
    ASSERT_GE(car->speed, 40.f);
    press("Throttle", false);
    press("Brake", true);
    const float z0 = pos().z;
    for (int i = 0; i < 1000 && speed() > 0.3f; ++i) frames(1);
    EXPECT_LT(pos().z - z0, 16.f) << "stopping distance from 40 km/h, the length of a stop zone";
    press("Brake", false);
  }
}

// The showroom's ratings: each bus pulls harder and runs faster than the one
// before, and needs longer to stop from the same speed.
TEST_F(BusDrivingTest, HeavierFasterBusesPullHarderAndStopLonger) {
  std::array<float, 3> reach{}, stopping{}, top{};
  for (int n = 0; n < 3; ++n) {
    engine.reset();
    engine = std::make_unique<Engine>();
    load(n);
    press("Throttle", true);
    const float z0 = pos().z;
    advance(5.0);
    reach[n] = pos().z - z0;
    for (int i = 0; i < 3000 && car->speed < 40.f; ++i) frames(1);
    press("Throttle", false);
    press("Brake", true);
    const float zb = pos().z;
    for (int i = 0; i < 1000 && speed() > 0.3f; ++i) frames(1);
    stopping[n] = pos().z - zb;
    press("Brake", false);
    top[n] = car->maxspeed;
  }
  EXPECT_LT(reach[0], reach[1]);
  EXPECT_LT(reach[1], reach[2]);
  EXPECT_LT(stopping[0], stopping[1]);
  EXPECT_LT(stopping[1], stopping[2]);
  EXPECT_LT(top[0], top[1]);
  EXPECT_LT(top[1], top[2]);
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

TEST_F(EngineTest, TestTrackLoadsWithItsBusOnTheGroundAndTheChaseCamera) {
  ASSERT_EQ(engine->scenes().loadNow("TestTrack"), "");
  advance(2.0);
  CarController* car = CarSettings::activePlayerVehicle();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->gameObject().tag, "Player");
  EXPECT_LT(glm::length(car->rigid()->velocity()), 0.05f);
  for (WheelCollider* w : car->gameObject().GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(w->isGrounded());
  GameObject* cam = GameObject::Find("rccCamera");
  ASSERT_NE(cam, nullptr);
  EXPECT_LT(cam->transform().position().z, car->transform().position().z);
}

}  // namespace
}  // namespace cb::test
