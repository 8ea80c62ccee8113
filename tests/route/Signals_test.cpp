// Red and green zones and the front sensor on the small career level.
#include "route/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "route/TrafficLight.h"
#include "session/GameController.h"
#include "session/omni.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

class SignalTest : public RouteTest {
 protected:
  void SetUp() override {
    loadSceneText(careerLevelScene());
    gc = obj("GameController")->GetComponent<GameController>();
    advance(0.5);  // laid out: reward 100, signal rules on
    ASSERT_EQ(gc->reward_, 100);
    // A sliding stand-in for the bus, well away from the real one.
    car = GameObject::Create("Runner");
    car->tag = "Player";
    car->transform().setPosition({20, 1, -20});
    rb = car->AddComponent<Rigidbody>();
    rb->useGravity = false;
    addBox(car, {2, 1, 4}, false);
  }
  /// A red zone at z and its green zone 8 units before it, both at x = 20.
  RedColScript* signal(const std::string& name, float z) {
    GameObject* red = GameObject::Create(name + "Red");
    red->transform().setPosition({20, 1, z});
    addBox(red, {6, 2, 1}, true);
    GameObject* green = GameObject::Create(name + "Green");
    green->transform().setPosition({20, 1, z - 8});
    addBox(green, {6, 2, 1}, true);
    auto* r = red->AddComponent<RedColScript>();
    r->greenCol = green;
    green->AddComponent<GreenColScript>()->redCol = red;
    return r;
  }
  /// Slides the runner from z0 to z1 at 10 units/s.
  void pass(float z0, float z1) {
    car->transform().setPosition({20, 1, z0});
    for (int i = 0; i < 1000 && car->transform().position().z < z1 && !rb->isKinematic(); ++i) {
      rb->setVelocity({0, 0, 10});
      frames(1);
    }
    rb->setVelocity({0, 0, 0});
    frames(1);
  }
  GameController* gc = nullptr;
  GameObject* car = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(SignalTest, WithoutSignalRulesARedZoneNeverCharges) {
  RedColScript* red = signal("A", 0);
  gc->isSignal = false;
  pass(-4, 4);  // straight onto the red zone, not through the green one
  EXPECT_EQ(gc->reward_, 100);
  EXPECT_EQ(RedColScript::voilationCount, 0);
  EXPECT_TRUE(zoneVolume(&red->gameObject())->enabled());
}

TEST_F(SignalTest, ThreeViolationsAtThreeSignalsFailHalfASecondLater) {
  signal("A", 0);
  signal("B", 30);
  signal("C", 60);
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 90);
  pass(26, 34);
  EXPECT_EQ(gc->reward_, 80);
  EXPECT_EQ(RedColScript::voilationCount, 2);
  pass(56, 64);
  EXPECT_EQ(gc->reward_, 70) << "the third violation charges too";
  EXPECT_EQ(RedColScript::voilationCount, 0);
  EXPECT_TRUE(rb->isKinematic()) << "the bus stops dead";
  EXPECT_TRUE(omni::can_drive);
  EXPECT_FALSE(gc->finished());
  advance(0.3);
  EXPECT_FALSE(gc->finished());
  advance(0.3);
  EXPECT_TRUE(gc->finished());
  EXPECT_EQ(gc->levelNo, 1);
}

TEST_F(SignalTest, TheSameRedZoneRestsForTenSeconds) {
  RedColScript* red = signal("A", 0);
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 90);
  advance(8.0);
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 90) << "within 10 s of the violation";
  advance(1.5);
  EXPECT_TRUE(zoneVolume(&red->gameObject())->enabled());
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 80) << "armed again after 10 s";
}

TEST_F(SignalTest, GreenFirstLetsTheBusCrossForTenSeconds) {
  signal("A", 0);
  pass(-12, 4);  // green zone, then the red one
  EXPECT_EQ(gc->reward_, 100);
  advance(5.0);
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 100) << "still resting";
  advance(6.0);
  pass(-4, 4);
  EXPECT_EQ(gc->reward_, 90);
}

TEST_F(SignalTest, LightCycleSwitchesTheZonesWithTheLamps) {
  RedColScript* red = signal("A", 0);
  GameObject* head = GameObject::Create("Head");
  auto* light = head->AddComponent<TrafficLight>();
  light->greenTime = 4;
  light->amberTime = 1;
  light->redTime = 5;
  light->redZones = {&red->gameObject()};
  light->greenZones = {red->greenCol};
  light->Awake();  // re-apply with the zones set
  frames(1);
  EXPECT_EQ(light->phase(), TrafficLight::Phase::Green);
  EXPECT_FALSE(red->gameObject().activeSelf());
  pass(-4, 4);  // crossing on green
  EXPECT_EQ(gc->reward_, 100);
  advance(5.5);
  EXPECT_EQ(light->phase(), TrafficLight::Phase::Red);
  EXPECT_TRUE(red->gameObject().activeSelf());
  EXPECT_FALSE(red->greenCol->activeSelf());
  advance(10.0);  // past the green zone's rest, back on red
  ASSERT_EQ(light->phase(), TrafficLight::Phase::Red);
  pass(-4, 4);  // crossing on red
  EXPECT_EQ(gc->reward_, 90);
}

// Front sensor -----------------------------------------------------------------------
struct SensorCase {
  const char* label;
  bool timed;
  int reward;
  int expected;
};

class FrontSensorTest : public SignalTest, public ::testing::WithParamInterface<SensorCase> {
 protected:
  void SetUp() override {
    SignalTest::SetUp();
    sensor = GameObject::Create("Sensor", car);
    sensor->transform().setLocalPosition({0, 0, 2.5f});
    addBox(sensor, {2, 1, 1}, true);
    front = sensor->AddComponent<BusFrontCol>();
    traffic = GameObject::Create("TrafficCar");
    traffic->tag = "TrafficCar";
    traffic->transform().setPosition({20, 1, 10});
    GameObject* body = GameObject::Create("Car_Body", traffic);
    addBox(body, {2, 1, 4}, true);  // a car seen by triggers only: no crash
  }
  GameObject* sensor = nullptr;
  BusFrontCol* front = nullptr;
  GameObject* traffic = nullptr;
};

TEST_P(FrontSensorTest, ChargesOnlyTimedLevelsWithTenCoinsLeft) {
  const SensorCase& c = GetParam();
  gc->isTime = c.timed;
  gc->reward_ = c.reward;
  pass(0, 16);
  EXPECT_EQ(gc->reward_, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Rules, FrontSensorTest,
                         ::testing::Values(SensorCase{"timed", true, 100, 90}, SensorCase{"exactlyTen", true, 10, 0},
                                           SensorCase{"belowTen", true, 5, 5},
                                           SensorCase{"untimed", false, 100, 100}),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(FrontSensorTest, RestsThreeSecondsAfterACharge) {
  gc->isTime = true;
  pass(0, 16);
  ASSERT_EQ(gc->reward_, 90);
  EXPECT_FALSE(zoneVolume(sensor)->enabled());
  advance(0.5);
  EXPECT_FALSE(zoneVolume(sensor)->enabled());
  pass(0, 16);
  EXPECT_EQ(gc->reward_, 90);
  advance(1.5);
  EXPECT_TRUE(zoneVolume(sensor)->enabled());
  pass(0, 16);
  EXPECT_EQ(gc->reward_, 80);
  EXPECT_EQ(front->count, 2);
}

TEST_F(FrontSensorTest, ACrashAlwaysChargesEvenBelowZero) {
  gc->reward_ = 5;
  gc->isTime = false;
  // A solid traffic car with a body, hit by the sensor's solid bumper.
  GameObject* solid = GameObject::Create("Truck");
  solid->tag = "TrafficCar";
  solid->transform().setPosition({20, 1, 30});
  solid->AddComponent<Rigidbody>()->setKinematic(true);
  addBox(solid, {3, 1, 3}, false);
  addBox(sensor, {2, 1, 1}, false);
  pass(10, 28);
  EXPECT_EQ(gc->reward_, -5);
  EXPECT_EQ(front->count, 0);
}

// The runner pressed against a held truck is one crash however long it
// pushes; then the truck is taken away and a truck put back in its place
// (the same one or another, at once or after a pause) while the runner
// keeps pushing. Bouncing back into the same truck is the same crash; a
// fresh crash, or another truck, costs again.
struct SecondCrashCase {
  const char* label;
  bool anotherTruck;
  double pause;  // seconds with no truck in front
  int expected;
};

class SecondCrashTest : public FrontSensorTest {
 protected:
  GameObject* truck(const std::string& name) {
    GameObject* t = GameObject::Create(name);
    t->tag = "TrafficCar";
    t->transform().setPosition({20, 1, 30});
    t->AddComponent<Rigidbody>()->setKinematic(true);
    addBox(t, {3, 1, 3}, false);
    return t;
  }
};

TEST_F(SecondCrashTest, BouncingBackIntoTheSameTruckIsOneCrashAndANewOneCostsAgain) {
  const SecondCrashCase cases[] = {
      {"sameTruckAtOnce", false, 0, -5},
      {"sameTruckAfterAPause", false, 2, -15},
      {"anotherTruckAtOnce", true, 0, -15},
  };
  addBox(sensor, {2, 1, 1}, false);
  gc->isTime = false;
  for (const SecondCrashCase& c : cases) {
    SCOPED_TRACE(c.label);
    gc->reward_ = 5;
    GameObject* first = truck(std::string(c.label) + "First");
    pass(10, 28);  // pressed against it until the pass gives up
    ASSERT_EQ(gc->reward_, -5);
    first->transform().setPosition({200, 1, 30});
    frames(2);
    advance(c.pause);
    GameObject* second = c.anotherTruck ? truck(std::string(c.label) + "Second") : first;
    second->transform().setPosition({20, 1, 30});
    for (int i = 0; i < 25; ++i) {
      rb->setVelocity({0, 0, 10});
      frames(1);
    }
    EXPECT_EQ(gc->reward_, c.expected);
    EXPECT_EQ(front->count, 0);  // crashes are not trigger hits
    Destroy(first);
    if (second != first) Destroy(second);
    advance(3);  // the deduction popup and the sensor's rest are over
  }
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// The light's clock: phase and time to the next change at any point of the
// cycle, a negative start offset counting back from the cycle's end.
TEST(TrafficLightClock, PhaseAndTimeToChangeAgreeForAnyOffset) {
  struct Case {
    float offset;
    TrafficLight::Phase phase;
    float toChange;
  };
  // green 4 s, amber 1 s, red 5 s: a 10 s cycle
  const Case cases[] = {
      {0.f, TrafficLight::Phase::Green, 4.f},  {3.5f, TrafficLight::Phase::Green, 0.5f},
      {4.5f, TrafficLight::Phase::Amber, 0.5f}, {7.f, TrafficLight::Phase::Red, 3.f},
      {13.f, TrafficLight::Phase::Green, 1.f}, {-2.f, TrafficLight::Phase::Red, 2.f},
      {-7.f, TrafficLight::Phase::Green, 1.f}, {-5.5f, TrafficLight::Phase::Amber, 0.5f},
  };
  Engine engine;
  GameObject* g = GameObject::Create("Light");
  g->SetActive(false);
  auto* light = g->AddComponent<TrafficLight>();
  light->greenTime = 4;
  light->amberTime = 1;
  light->redTime = 5;
  for (const Case& c : cases) {
    light->offset = c.offset;
    light->Awake();
    EXPECT_EQ(light->phase(), c.phase) << "offset " << c.offset;
    EXPECT_NEAR(light->timeToChange(), c.toChange, 1e-4f) << "offset " << c.offset;
  }
}

// Frame by frame the light shows the phase its clock is at, whatever the
// start, the frame length and a change of the cycle's times on the way; a
// cycle short enough to pass its thousandth round folds the clock back.
TEST(TrafficLightClock, EachFrameShowsThePhaseOfItsClock) {
  struct Case {
    const char* label;
    float green, amber, red, offset;
    double dt;
    int frames;
  };
  const Case cases[] = {
      {"city cycle", 12.f, 3.f, 15.f, 0.f, 1.0 / 60, 4000},
      {"started late", 12.f, 3.f, 15.f, 7.3f, 0.02, 4000},
      {"negative offset", 4.f, 1.f, 5.f, -2.5f, 1.0 / 60, 3000},
      {"long frames", 0.4f, 0.1f, 0.5f, 0.f, 0.1, 3000},
      {"short cycle folds back", 0.01f, 0.005f, 0.01f, 0.f, 1.0 / 60, 2500},
  };
  for (const Case& c : cases) {
    Engine engine;
    GameObject* g = GameObject::Create("Light");
    g->SetActive(false);
    auto* light = g->AddComponent<TrafficLight>();
    light->greenTime = c.green;
    light->amberTime = c.amber;
    light->redTime = c.red;
    light->offset = c.offset;
    g->SetActive(true);
    float t = c.offset;  // the clock as the light keeps it
    int changes = 0;
    TrafficLight::Phase last = light->phase();
    for (int i = 0; i < c.frames; ++i) {
      if (i == c.frames / 2) light->greenTime *= 0.5f;  // retimed on the way: shown at once
      engine.step(c.dt);
      t += Time::deltaTime();
      const float len = light->greenTime + light->amberTime + light->redTime;
      if (t > len * 1000.f) t = std::fmod(t, len);
      ASSERT_EQ(light->phase(), light->phaseAt(t)) << c.label << ", frame " << i;
      changes += light->phase() != last;
      last = light->phase();
    }
    EXPECT_GT(changes, 3) << c.label;
  }
}

}  // namespace
}  // namespace cb::test
