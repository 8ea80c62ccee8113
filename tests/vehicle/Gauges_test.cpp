// The driving screen's gauges and pedals on a bus prefab in real physics:
// the speedometer reads the body's speed, the gear reads R while reversing,
// the engine state follows the engine; a pedal held by the pointer drives
// and shows its pressed look, and lets go when the pointer leaves the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/car/CarTouchButton.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/BusGauges.h"

namespace cb::test {
namespace {

// A flat track, bus 0, and a canvas with two pedals (GO bottom-right, BRAKE
// left of it) whose looks switch on their own pointer events, and the gauges.
const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 100],
   "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 500]}}]},
  {"prefab": "buses/bus0", "name": "Bus", "position": [0, 0.2, 0]},
  {"name": "HUD", "components": [{"type": "Canvas"},
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}],
   "children": [
    {"name": "Go", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-90, 110], "sizeDelta": [130, 170]}},
       {"type": "Image", "fields": {"color": "#00000000"}},
       {"type": "CarTouchButton", "fields": {"kind": 0}},
       {"type": "Button", "fields": {
          "onPointerDown": [{"target": "HUD/Go", "component": "CarTouchButton", "method": "PointerDown"}],
          "onPointerUp": [{"target": "HUD/Go", "component": "CarTouchButton", "method": "PointerUp"}]}}],
     "children": [
       {"name": "Pressed", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Brake", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-230, 110], "sizeDelta": [130, 170]}},
       {"type": "Image"},
       {"type": "CarTouchButton", "fields": {"kind": 1}},
       {"type": "Button", "fields": {
          "onPointerDown": [{"target": "HUD/Brake", "component": "CarTouchButton", "method": "PointerDown"}],
          "onPointerUp": [{"target": "HUD/Brake", "component": "CarTouchButton", "method": "PointerUp"}]}}]},
    {"name": "Speed", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Gear", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Engine", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Gauges", "components": [{"type": "BusGauges", "fields": {
       "speedText": "HUD/Speed", "gearText": "HUD/Gear", "engineText": "HUD/Engine"}}]}
  ]}
]})";

class GaugesTest : public EngineTest {
 protected:
  GaugesTest() {
    Input::reset();
    omni::reset();
    AddBrakeTorque::isHandBrake = false;
    AddBrakeTorque::isBreakPreessMe = false;
    CarSettings::mode = ControlMode::SteeringWheel;
    loadSceneText(kScene);
    car = CarSettings::activePlayerVehicle();
    advance(1.0);
  }
  ~GaugesTest() override { Input::reset(); }

  std::string text(const char* name) const {
    return GameObject::Find(std::string("HUD/") + name)->GetComponent<Text>()->text;
  }
  /// The centre of a pedal on the screen (pointer pixels, origin bottom-left).
  static Vec2 pedal(float fromRight) { return {static_cast<float>(Screen::width) - fromRight, 110.f * Screen::height / 720.f}; }
  float bodyKmh() const { return glm::length(car->rigid()->velocity()) * 3.6f; }

  CarController* car = nullptr;
};

TEST_F(GaugesTest, SpeedometerGearAndEngineFollowTheBus) {
  ASSERT_NE(car, nullptr);
  frames(1);
  EXPECT_EQ(text("Speed"), "0");
  EXPECT_EQ(text("Gear"), "D1");
  EXPECT_EQ(text("Engine"), "ENGINE OFF");

  Input::setPointer(pedal(90), true);  // hold GO
  advance(6.0);
  frames(1);
  EXPECT_EQ(text("Engine"), "ENGINE ON");
  ASSERT_GT(bodyKmh(), 15.f);
  EXPECT_EQ(text("Speed"), std::to_string(static_cast<int>(std::lround(bodyKmh()))));
  EXPECT_NE(text("Gear"), "R");

  // Brake to a stop and hold it on: the gearbox reverses and the gauge says so.
  Input::setPointer(pedal(90), false);
  frames(1);
  Input::setPointer(pedal(230), true);
  advance(6.0);
  frames(1);
  EXPECT_EQ(car->direction, -1);
  EXPECT_LT(car->transform().position().z, 30.f);
  EXPECT_EQ(text("Gear"), "R");
  EXPECT_EQ(text("Speed"), std::to_string(static_cast<int>(std::lround(bodyKmh()))));
  Input::setPointer(pedal(230), false);
  frames(1);
}

TEST_F(GaugesTest, APedalHeldByThePointerLetsGoWhenThePointerLeavesTheScreen) {
  Input::setPointer(pedal(90), true);
  frames(1);
  EXPECT_EQ(CarTouchButton::value(CarButtonKind::Throttle), 1.f);
  EXPECT_EQ(CarTouchButton::value(CarButtonKind::Brake), 0.f);
  advance(2.0);
  EXPECT_GT(car->throttleInput, 0.9f) << "the held pedal drives";
  // Dragged off the right edge, still held down.
  Input::setPointer({static_cast<float>(Screen::width) + 40.f, 100.f}, true);
  frames(1);
  EXPECT_EQ(CarTouchButton::value(CarButtonKind::Throttle), 0.f);
  advance(0.5);
  EXPECT_EQ(car->throttleInput, 0.f) << "the throttle ramps down once let go";
  // Coming back onto the screen does not press it again.
  Input::setPointer(pedal(90), true);
  frames(1);
  EXPECT_EQ(CarTouchButton::value(CarButtonKind::Throttle), 0.f);
  Input::setPointer(pedal(90), false);
  frames(1);
}

}  // namespace
}  // namespace cb::test
