// Parking mode on the shipped parking scene: the autopilot completes the five
// courses through their buttons without touching a hurdle, and a bus driven
// into three cones is put back at the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/lib/Autopilot.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "parking/PlayerParkingMode.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// Runs the parking scene in-process, stepping the engine by a fixed 1/60 s so that waits are
// counted in frames, not real time. The fixture gives each test clean session state and an
// in-memory store, and a course must be selected before the scene is loaded. One test lets the
// autopilot drive and then reads its results and the saved keys; the others step the engine
// themselves and look up scene objects by path.
fs::path shippedAssets() {
  const char* env = std::getenv("CITYBUS_ASSETS");
  return env ? fs::path(env) : fs::path("assets");
}

class ParkingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    resetAllState();
    store = std::make_unique<MemoryStore>();
    Prefs::install(store.get());
  }
  // The store is uninstalled here because the fixture destroys it right afterwards, and Prefs was
  // given only a raw pointer.
  void TearDown() override {
    resetAllState();
    Prefs::install(nullptr);
  }
  std::unique_ptr<MemoryStore> store;
};

TEST_F(ParkingScene, TheAutopilotParksAllFiveCoursesWithoutTouchingAHurdle) {
  AutopilotConfig cfg;
  cfg.parking = true;
  cfg.firstLevel = 0;
  cfg.lastLevel = 4;
  cfg.quitWhenDone = false;
  std::ostringstream out;
  // Declared outside the engine's block so that its results can still be read once the engine is
  // gone; it is removed from the engine before that.
  Autopilot pilot(cfg, &out);
  {
    Engine engine(EngineConfig{shippedAssets()});
    engine.addSystem(&pilot);
    selectParkingLevel(0);
    ASSERT_EQ(engine.scenes().loadNow("BusParkingMode"), "");
    // 54000 frames in all; a stuck autopilot runs into this limit and fails the done() check
    // instead of hanging.
    const int64_t limit = int64_t(180.0 * 60) * 5;  // three simulated minutes a course
    while (!pilot.done() && engine.clock().frameCount < limit) engine.step(1.0 / 60.0);
    engine.removeSystem(&pilot);
  }
  ASSERT_TRUE(pilot.done()) << out.str();
  ASSERT_EQ(pilot.results().size(), 5u) << out.str();
  const int rewards[] = {200, 300, 400, 500, 700};
  for (int i = 0; i < 5; ++i) {
    const LevelResult& r = pilot.results()[static_cast<size_t>(i)];
    SCOPED_TRACE(Autopilot::formatResult(r));
    EXPECT_EQ(r.level, i);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.penalties, 0) << "no hurdle touched";
    EXPECT_EQ(r.rewardPaid, rewards[i]);
    // Courses count from 0 but their keys from 1: finishing course 0 sets PLevel1.
    EXPECT_EQ(store->getInt("PLevel" + std::to_string(i + 1)), 1);
  }
  // One past the last index, 4, since each finished course selects the next.
  EXPECT_EQ(store->getInt("SelectedPLevel"), 5);
  // 200 + 300 + 400 + 500 + 700, so nothing was spent between courses.
  EXPECT_EQ(store->getInt("Coins"), 2100);
}

// The level HUD is the career's prefab; in the parking scene its strip names
// the course being driven and its start hint points at the bay.
TEST_F(ParkingScene, TheSharedHudSpeaksOfTheCourseNotOfBusStops) {
  const char* strips[] = {"PARKING 1  \u00b7  TIGHTER GAPS", "PARKING 4  \u00b7  THREE-POINT TURN"};
  for (int k = 0; k < 2; ++k) {
    // Indices 0 and 3 appear on the strip as 1 and 4.
    const int level = k == 0 ? 0 : 3;
    SCOPED_TRACE(level);
    Engine engine(EngineConfig{shippedAssets()});
    selectParkingLevel(level);
    ASSERT_EQ(engine.scenes().loadNow("BusParkingMode"), "");
    for (int i = 0; i < 60 * 6; ++i) engine.step(1.0 / 60.0);  // past the set-up's two waits
    GameObject* hud = GameObject::Find("HUD");
    ASSERT_TRUE(hud);
    GameObject* strip = hud->findChild("Controls/Dashboard/L");  // the controls wait behind the instruction
    GameObject* hint = hud->findChild("Controls/DnrHint");
    ASSERT_TRUE(strip && hint);
    EXPECT_EQ(strip->GetComponent<Text>()->text, strips[k]);
    const std::string said = hint->GetComponent<Text>()->text;
    EXPECT_NE(said.find("bay"), std::string::npos) << said;
    EXPECT_EQ(said.find("stop"), std::string::npos) << said;
    GameObject* instruction = hud->findChild("Instructions");
    ASSERT_TRUE(instruction);
    EXPECT_TRUE(instruction->activeSelf()) << "every course says how to play it";
  }
}

TEST_F(ParkingScene, DrivingIntoThreeConesRespawnsTheBusAtTheStart) {
  Engine engine(EngineConfig{shippedAssets()});
  selectParkingLevel(0);
  ASSERT_EQ(engine.scenes().loadNow("BusParkingMode"), "");
  for (int i = 0; i < 60 * 8; ++i) engine.step(1.0 / 60.0);  // laid out; the instruction may freeze time
  GameObject* bus = GameObject::Find("Bus_0");
  ASSERT_TRUE(bus);
  auto* rules = bus->GetComponent<PlayerParkingMode>();
  auto* body = bus->GetComponent<Rigidbody>();
  ASSERT_TRUE(rules && body);
  GameObject* ok = GameObject::Find("HUD/Instructions/Box/Ok");
  // Closed through the controller's own handler, since the bus could not be driven while time
  // stands still.
  if (ok && ok->activeInHierarchy()) GameObject::Find("GameController")->SendMessage("InstructionCloseBtn");
  for (int i = 0; i < 60; ++i) engine.step(1.0 / 60.0);
  const Vec3 start = GameObject::Find("Levels/Start_0")->transform().position();
  GameObject* hud = GameObject::Find("ParkingHud");
  ASSERT_TRUE(hud);
  GameObject* respawn = hud->findChild("Respawn");  // inactive until a respawn
  ASSERT_TRUE(respawn);
  // Drive nose first into three cones of the left wall, one after another.
  for (int k = 0; k < 3; ++k) {
    // Picks cones 2, 5 and 8, a different one for each hit.
    const Vec3 cone = GameObject::Find("Levels/Level_0/Cone0_" + std::to_string(2 + 3 * k))->transform().position();
    // Six units from the cone on the +x side, turned so that the nose faces -x, the direction of
    // the velocity set below.
    bus->transform().setPosition({cone.x + 6.f, 0.3f, cone.z});
    bus->transform().setEulerAngles({0, -90, 0});
    body->setVelocity({-4.f, 0, 0});
    // reSpawn counts down from 3, so before hit k it reads 3 - k: 3, 2, then 1. The loop ends on
    // the frame it changes, or after 90 frames (1.5 s) if nothing was hit.
    for (int i = 0; i < 90 && rules->reSpawn == 2 - k + 1; ++i) engine.step(1.0 / 60.0);
    EXPECT_EQ(rules->reSpawn, 2 - k) << "cone " << k;
    body->setVelocity({0, 0, 0});
    // Moves the bus clear of the cones between hits. After the last hit it also leaves the bus 20
    // units from the start, so the final position check passes only if the respawn really moved
    // it.
    bus->transform().setPosition({start.x, 1.f, start.z + 20.f});
    bus->transform().setEulerAngles({0, 0, 0});
    for (int i = 0; i < 10; ++i) engine.step(1.0 / 60.0);
  }
  // The respawn is timed: within two seconds the panel is up and the body is held kinematic, and
  // three seconds later both have been undone.
  for (int i = 0; i < 60 * 2; ++i) engine.step(1.0 / 60.0);
  EXPECT_TRUE(respawn->activeInHierarchy()) << "the respawn panel is up";
  EXPECT_TRUE(body->isKinematic());
  for (int i = 0; i < 60 * 3; ++i) engine.step(1.0 / 60.0);
  EXPECT_FALSE(respawn->activeInHierarchy());
  EXPECT_FALSE(body->isKinematic());
  const Vec3 p = bus->transform().position();
  EXPECT_NEAR(p.x, start.x, 0.5);
  EXPECT_NEAR(p.z, start.z, 0.5);
  // The respawn does not refill the count.
  EXPECT_EQ(rules->reSpawn, 0);
}

}  // namespace
}  // namespace cb
