/*
 * Supplies what the route tests share: a fixture that steers through omni, a helper that adds a
 * box collider, a lookup by path that also reaches inactive objects, and the JSON text of a
 * one-level career scene. The scene text is assembled from literal pieces, with each passenger
 * written by one local helper. Its objects refer to each other by path, so renaming one means
 * changing each path that leads through it.
 */
#include "tests/route/RouteFixture.h"

#include "platform/audio/AudioSource.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "route/BusStop.h"
#include "route/Passenger.h"
#include "route/Signals.h"
#include "session/GameManager.h"
#include "session/omni.h"
#include "vehicle/AddBrakeTorque.h"

namespace cb::test {

// The statics are reset by the engine fixture, before and after.
RouteTest::RouteTest() {
  // The bus is driven through omni, as the remote and game-pad paths do.
  CarSettings::mode = ControlMode::Joystick;
}

RouteTest::~RouteTest() = default;

// The object owns the collider; the returned pointer is for further set-up. A size of 1, 1, 1 on
// an object scaled to 8, 0.5, 68 covers that whole scaled box.
BoxCollider* addBox(GameObject* g, const Vec3& size, bool trigger, const Vec3& center) {
  auto* b = g->AddComponent<BoxCollider>();
  b->setSize(size);  // the world remakes the shape at its next step or query
  b->setIsTrigger(trigger);
  b->setCenter(center);
  return b;
}

// Level0/PickUp/Rider0 is split at its first slash: Level0 is matched among the roots and
// PickUp/Rider0 is handed to findChild. A path without a slash names a root itself. The first root
// of that name decides, even if a later one has the same name; no match gives null.
GameObject* RouteTest::obj(const std::string& path) const {
  // Inactive objects too (GameObject::Find sees active ones only).
  const auto slash = path.find('/');
  const std::string top = path.substr(0, slash);
  for (const auto& root : engine->roots())
    if (root->name == top) return slash == std::string::npos ? root.get() : root->findChild(path.substr(slash + 1));
  return nullptr;
}

namespace {
// The height puts the middle of the body at 1.5 - 0.6 = 0.9, half of the 1.8 tall box, so its
// bottom is at 0. Name and type go into the JSON unescaped, so they must hold no quotes.
std::string passengerObject(const std::string& name, const std::string& type, float x, float z) {
  // Local to the stop (its origin is 1.5 above the road): feet on the road.
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", -0.6, " + std::to_string(z) +
         R"(], "components": [{"type": ")" + type + R"("}, {"type": "Animator"},
           {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.6, 1.8, 0.6]}}],
         "children": [{"name": "LegL"}, {"name": "LegR"}, {"name": "ArmL"}, {"name": "ArmR"}]})";
}
}  // namespace

// The ground's top is at y = 0. The pick-up zone, 16 long around z = 40, spans 32 to 48, and the
// drop-off spans 92 to 108. The extra text lands right after the bus in the list of root objects,
// so unless it is empty it must begin with a comma.
std::string careerLevelScene(const std::string& extra, int reward) {
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 100],
     "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
    {"name": "Start", "position": [0, 0, 0]},
    {"name": "Controls"},
    {"name": "ControlUI", "tag": "ControlUI"},
    {"name": "MainCamera", "tag": "MainCamera"},
    {"name": "Minimap", "tag": "minimap", "children": [
      {"name": "Frame"}, {"name": "MapCanvas", "components": [{"type": "MiniMapCanvas"}]}]},
    {"name": "RCC Customized Control"},
    {"name": "GameController", "components": [{"type": "GameController", "fields": {
      "loadingDelay": 0.05, "reportDelay": 0.05, "layoutDelay": 0.05,
      "buses_": ["Bus"],
      "gameObjs": {"screenControls": "Controls"},
      "levels": [{"isTime": true, "maxTime_": 600, "busPosition_": "Start", "isSignal": true,
                  "reward_": )" + std::to_string(reward) + R"(, "LevelObj": "Level0"}]}}]},
    {"name": "Level0", "active": false, "children": [
      {"name": "PickUp", "position": [0, 1.5, 40],
       "components": [{"type": "BusStop", "fields": {"passenger": ["Level0/PickUp/Rider0", "Level0/PickUp/Rider1"],
                        "Sounds": "Level0/PickUp"}},
                      {"type": "AudioSource"},
                      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 3, 16]}}],
       "children": [{"name": "Waiting"}, {"name": "Stopped", "active": false},
                    )" + passengerObject("Rider0", "Passenger", 5, 1) + "," +
         passengerObject("Rider1", "Passenger", 6, 4) + R"(]},
      {"name": "DropOff", "active": false, "position": [0, 1.5, 100],
       "components": [{"type": "BusStop", "fields": {"passengerDrop": ["Level0/DropOff/Stopped/Leaver0"]}},
                      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 3, 16]}}],
       "children": [{"name": "Waiting"},
                    {"name": "Stopped", "active": false, "children": [)" +
         passengerObject("Leaver0", "PassengerDrop", 0.5, 3) + R"(]},
                    {"name": "DropPoint", "tag": "DropPoint", "position": [6, -1.5, 2]}]}]},
    {"prefab": "buses/bus0", "name": "Bus", "position": [0, 0.2, 0]})" +
         extra + R"(
  ]})";
}

}  // namespace cb::test
