// The bus heard through the real mix: the engine's note follows the revs and
// differs between the three buses, the engine button starts and stops it, a
// gear change dips it, and the doors hiss on their side of the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SoundFixture.h"
#include "vehicle/BusSounds.h"
#include "vehicle/rccCustomControl.h"

namespace cb {
namespace {

class BusSoundsTest : public test::SoundTest {
 protected:
  BusSoundsTest() { CarSettings::mode = ControlMode::Joystick; }
  ~BusSoundsTest() override { CarSettings::mode = ControlMode::SteeringWheel; }

  // A car controller with no wheels (it stands still) and the bus's sounds,
  // 6 units in front of the listener.
  CarController* bareBus(int cylinders) {
    GameObject* g = GameObject::Create("Bus");
    g->transform().setLocalPosition({0, 0, 6});
    auto* car = g->AddComponent<CarController>();
    car->minEngineRPM = 600;
    car->maxEngineRPM = 2200;
    auto* s = g->AddComponent<BusSounds>();
    s->cylinders = cylinders;
    return car;
  }
};

TEST_F(BusSoundsTest, TheEngineNoteRisesWithTheRevsAndIsTheFiringFrequency) {
  CarController* car = bareBus(6);
  car->NGear = true;  // free revs: the throttle alone sets them
  car->StartEngine();
  float lastPitch = 0.f;
  for (float throttle : {0.f, 0.2f, 0.4f, 0.6f, 0.8f, 1.f}) {
    car->SetExternalInputs(0, throttle, 0, 0);
    record(1.5);
    const float pitch = pitchOfLast(0.5);
    const float firing = car->engineRPM / 60.f * 6 / 2;
    SCOPED_TRACE(::testing::Message() << "throttle " << throttle << " rpm " << car->engineRPM);
    EXPECT_NEAR(pitch, firing, 0.05f * firing);
    EXPECT_GT(pitch, lastPitch * 1.05f);
    lastPitch = pitch;
  }
}

TEST_F(BusSoundsTest, TheEngineButtonStartsAndStopsItAndAStoppedEngineIsSilent) {
  CarController* car = bareBus(6);
  record(1.0);
  EXPECT_LT(loudnessOfLast(0.5).rms, 1e-4f);
  car->StartEngine();
  record(1.5);
  EXPECT_GT(loudnessOfLast(0.5).rms, 0.02f);
  EXPECT_NEAR(pitchOfLast(0.5), 600.f / 60 * 3, 1.5f);  // the idle note
  car->KillEngine();
  record(0.3);
  EXPECT_GT(loudnessOfLast(0.3).rms, 0.005f);  // winding down, with the stop sound
  record(2.0);
  EXPECT_LT(loudnessOfLast(0.5).rms, 1e-4f);
}

TEST_F(BusSoundsTest, AGearChangeDipsTheRevsAndTheLoudness) {
  CarController* car = bareBus(6);
  car->StartEngine();
  car->SetExternalInputs(0, 1, 0, 0);
  record(2.0);  // first gear, slipping clutch, full throttle
  const float before = loudnessOfLast(0.3).rms;
  const float rpmBefore = car->engineRPM;
  car->ChangeGear(1);
  record(0.2);  // inside the 0.25 s shift
  EXPECT_TRUE(car->changingGear);
  EXPECT_LT(car->engineRPM, rpmBefore - 100.f);
  EXPECT_LT(loudnessOfLast(0.1).rms, before * 0.9f);
}

// The shipped buses, idling where they stand: three different notes.
TEST_F(BusSoundsTest, TheThreeBusesIdleOnDifferentNotes) {
  float notes[3];
  for (int n = 0; n < 3; ++n) {
    engine->destroySceneObjects();
    frames(1);
    loadSceneText(R"({"objects": [{"prefab": "buses/bus)" + std::to_string(n) +
                  R"(", "name": "Bus", "position": [0, 0, 8]}]})");
    GameObject* bus = GameObject::Find("Bus");
    ASSERT_TRUE(bus);
    bus->GetComponent<Rigidbody>()->setKinematic(true);
    bus->GetComponent<CarController>()->StartEngine();
    record(2.0);
    notes[n] = pitchOfLast(0.5);
    auto* car = bus->GetComponent<CarController>();
    const float firing = car->minEngineRPM / 60.f * bus->GetComponent<BusSounds>()->cylinders / 2.f;
    EXPECT_NEAR(notes[n], firing, 0.05f * firing) << "bus " << n;
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      EXPECT_GT(std::abs(notes[a] - notes[b]), 0.1f * std::min(notes[a], notes[b])) << "buses " << a << " and " << b;
}

TEST_F(BusSoundsTest, EachDoorHissesOnItsOwnSideAsItOpensAndCloses) {
  loadSceneText(R"({"objects": [{"name": "Bus", "components": [{"type": "CarController"},
      {"type": "BusSounds", "fields": {"doors": ["Bus/DoorRight", "Bus/DoorLeft"]}}], "children": [
      {"name": "DoorRight", "position": [5, 0, 0], "active": false},
      {"name": "DoorLeft", "position": [-5, 0, 0], "active": false}]}]})");
  Transform& bus = GameObject::Find("Bus")->transform();
  GameObject& right = bus.Find("DoorRight")->gameObject();
  GameObject& left = bus.Find("DoorLeft")->gameObject();
  record(0.5);
  EXPECT_LT(loudnessOfLast(0.4).rms, 1e-4f);
  right.SetActive(true);
  record(0.4);
  Loudness l = loudnessOfLast(0.4);
  EXPECT_GT(l.rmsRight, 0.005f);
  EXPECT_GT(l.rmsRight, 1.5f * l.rmsLeft);
  record(1.0);
  left.SetActive(true);
  record(0.4);
  l = loudnessOfLast(0.4);
  EXPECT_GT(l.rmsLeft, 1.5f * l.rmsRight);
  record(1.0);
  left.SetActive(false);  // closing hisses too
  record(0.3);
  EXPECT_GT(loudnessOfLast(0.3).rmsLeft, 0.005f);
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// The bus's own noises, each heard when its condition holds and not before:
// a body that glides (no gravity, no wheels) lets each case set the speed.
struct Noise {
  const char* name;
  std::function<void(CarController&, Rigidbody&)> before;  ///< the scene a while before
  std::function<void(CarController&, Rigidbody&)> trigger;  ///< what makes the noise
  float over = 1.5f;  ///< times louder than before (less where the engine runs too)
};

class BusNoise : public test::SoundTest, public ::testing::WithParamInterface<Noise> {
 protected:
  BusNoise() { CarSettings::mode = ControlMode::Joystick; }
  ~BusNoise() override { CarSettings::mode = ControlMode::SteeringWheel; }
};

TEST_P(BusNoise, IsHeardWhenItsConditionHolds) {
  GameObject* g = GameObject::Create("Bus");
  g->transform().setLocalPosition({0, 0, 6});
  auto* rb = g->AddComponent<Rigidbody>();
  rb->useGravity = false;
  auto* car = g->AddComponent<CarController>();
  g->AddComponent<BusSounds>();
  GetParam().before(*car, *rb);
  record(2.0);
  const float quiet = loudnessOfLast(0.5).rms;
  GetParam().trigger(*car, *rb);
  record(0.5);
  const float heard = loudnessOfLast(0.45).rms;
  EXPECT_GT(heard, GetParam().over * quiet + 0.005f) << "before " << quiet;
}

void still(CarController&, Rigidbody& rb) { rb.setVelocity({0, 0, 0}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BusNoise,
    ::testing::Values(
        Noise{"HandBrakeLetOff", [](CarController& c, Rigidbody& rb) { still(c, rb); c.SetExternalInputs(0, 0, 0, 1); },
              [](CarController& c, Rigidbody&) { c.SetExternalInputs(0, 0, 0, 0); }},
        Noise{"ComingToRest", [](CarController&, Rigidbody& rb) { rb.setVelocity({0, 0, 8}); }, still},
        Noise{"Reverse", [](CarController& c, Rigidbody& rb) { still(c, rb); c.StartEngine(); c.NGear = true; },
              [](CarController& c, Rigidbody&) { c.ChangeGear(-1); }, 1.3f},
        Noise{"SlidingSideways", [](CarController&, Rigidbody& rb) { rb.setVelocity({0, 0, 10}); },
              [](CarController&, Rigidbody& rb) { rb.setVelocity({5, 0, 9}); }},
        Noise{"Knock", still,
              [](CarController& c, Rigidbody&) {
                Collision hit;
                hit.relativeVelocity = {0, 0, -4};
                hit.normal = {0, 0, 1};
                c.gameObject().dispatchCollisionEnter(hit);
              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusSoundsTest, AHarderKnockThudsLouderAndATouchNotAtAll) {
  GameObject* g = GameObject::Create("Bus");
  g->transform().setLocalPosition({0, 0, 6});
  g->AddComponent<Rigidbody>()->useGravity = false;
  g->AddComponent<CarController>();
  g->AddComponent<BusSounds>();
  record(0.5);
  float last = 0.f;
  for (float speed : {0.5f, 2.f, 8.f}) {
    Collision hit;
    hit.relativeVelocity = {0, 0, -speed};
    hit.normal = {0, 0, 1};
    g->dispatchCollisionEnter(hit);
    record(0.5);
    const float rms = loudnessOfLast(0.5).rms;
    if (speed < 1.f) EXPECT_EQ(rms, 0.f);
    else EXPECT_GT(rms, 1.5f * last) << speed;
    last = rms;
  }
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// The cockpit's indicator buttons switch the tick on and off.
TEST_F(BusSoundsTest, TheIndicatorTicksWhileOneIsOn) {
  loadSceneText(R"({"objects": [
    {"name": "Bus", "position": [0, 0, 3], "components": [{"type": "CarController"}, {"type": "BusSounds"}]},
    {"name": "RCC Customized Control", "active": false, "components": [{"type": "rccCustomControl",
       "fields": {"indicattorLeft": "Left", "indicattorRight": "Right"}}]},
    {"name": "Left", "children": [{"name": "Off"}, {"name": "On", "active": false}]},
    {"name": "Right", "children": [{"name": "Off"}, {"name": "On", "active": false}]}]})");
  record(0.5);  // the cockpit shows after the bus has woken, as in a level
  for (auto& r : engine->roots())
    if (r->name == "RCC Customized Control") r->SetActive(true);
  auto* cockpit = GameObject::Find("RCC Customized Control")->GetComponent<rccCustomControl>();
  record(1.0);
  EXPECT_EQ(loudnessOfLast(0.8).rms, 0.f);
  cockpit->IndicatorOnOff(1);
  record(1.0);
  EXPECT_GT(loudnessOfLast(0.8).rms, 0.003f);
  cockpit->IndicatorOnOff(2);  // the other side: still ticking
  record(1.0);
  EXPECT_GT(loudnessOfLast(0.8).rms, 0.003f);
  cockpit->IndicatorOnOff(2);  // off again
  record(1.0);
  EXPECT_EQ(loudnessOfLast(0.8).rms, 0.f);
}

}  // namespace
}  // namespace cb
