// The event route on a small event scene: eight stops along a straight road,
// the real bus under its "BusPlayer" root, the level controller with an event
// record. The scene is a file of its own, so a restart really reloads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "route/EventBusStop.h"
#include "route/Signals.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/omni.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

float stopZ(int k) { return 30.f + 30.f * static_cast<float>(k); }

std::string eventScene() {
  std::string stops, points;
  for (int k = 0; k < 8; ++k) {
    const std::string name = "Stop" + std::to_string(k);
    stops += std::string(k ? "," : "") + R"({"name": ")" + name + R"(", "active": )" + (k == 0 ? "true" : "false") +
             R"(, "position": [0, 1.5, )" + std::to_string(stopZ(k)) + R"(],
       "components": [{"type": "EventBusStop"},
                      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 3, 16]}}],
       "children": [{"name": "Waiting"}, {"name": "Stopped", "active": false}]})";
    points += std::string(k ? "," : "") + "\"Event/Route/" + name + "\"";
  }
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 150],
     "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
    {"name": "Start", "position": [0, 0, 0]},
    {"name": "Controls"},
    {"name": "Loading", "active": false},
    {"name": "Complete", "active": false},
    {"name": "ControlUI", "tag": "ControlUI"},
    {"name": "Minimap", "tag": "minimap", "children": [
      {"name": "Frame"}, {"name": "MapCanvas", "components": [{"type": "MiniMapCanvas"}]}]},
    {"name": "GameController", "components": [{"type": "GameController", "fields": {
      "buses_": ["BusPlayer/Bus"],
      "gamepopup": {"loading_": "Loading", "levelComplete": "Complete"},
      "gameObjs": {"screenControls": "Controls", "miniMap_": "Minimap/MapCanvas"},
      "events": {"eventObj": "Event", "level": "Event/Route", "points": [)" + points + R"(]}}}]},
    {"name": "Event", "active": false, "components": [{"type": "EventControler",
      "fields": {"gameController": "GameController", "startPoint": "Start"}}],
     "children": [{"name": "Route", "active": false, "children": [)" + stops + R"(]}]},
    {"name": "RedLight", "position": [100, 0, 0], "children": [{"name": "Red", "components": [
      {"type": "RedColScript"}, {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 1]}}]}]},
    {"name": "BusPlayer", "tag": "BusPlayer", "position": [0, 0, -50], "children": [
      {"prefab": "buses/bus0", "name": "Bus", "position": [0, 0.2, 0]}]}
  ]})";
}

class EventRouteTest : public RouteTest {
 protected:
  EventRouteTest() {
    // The real assets, with a scenes folder of this test's own.
    dir_ = fs::temp_directory_path() / ("citybus_event_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "scenes");
    const fs::path real = engine->assetsDir();
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
    std::ofstream(dir_ / "scenes/build.json") << R"({"scenes": ["BusGamePlayEvent"]})";
    std::ofstream(dir_ / "scenes/BusGamePlayEvent.json") << eventScene();
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir_});
    Prefs::SetInt(keys::Coins, 250);
    engine->scenes().loadNow("BusGamePlayEvent");
    bind();
  }
  ~EventRouteTest() override {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void bind() {
    gc = obj("GameController")->GetComponent<GameController>();
    bus = obj("BusPlayer/Bus");
    rb = bus->GetComponent<Rigidbody>();
  }
  EventBusStop* stop(int k) const { return obj("Event/Route/Stop" + std::to_string(k))->GetComponent<EventBusStop>(); }
  /// Puts the resting bus in stop k's bay and lets it be taken.
  void parkAt(int k) {
    const Vec3 p = bus->transform().position();
    bus->transform().setPosition({0.f, p.y, stopZ(k) - 2.f});
    rb->setVelocity({0, 0, 0});
    frames(3);
  }
  /// Parks at stop k and waits (bounded) for the route to count it; returns
  /// the seconds from the hold to the count.
  double serve(int k) {
    const int before = gc->events.count;
    parkAt(k);
    double t = 0;
    while (t < 30 && gc->events.count == before) {
      frames(1);
      t += 0.02;
    }
    frames(5);  // the bus is free again
    return t;
  }

  fs::path dir_;
  GameController* gc = nullptr;
  GameObject* bus = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(EventRouteTest, TheSetUpStartsTheRouteAndPutsTheBusAtTheStart) {
  frames(1);  // the scene's components start
  EXPECT_TRUE(GameManager::Instance().isEvent);
  EXPECT_TRUE(obj("Loading")->activeSelf());
  EXPECT_EQ(gc->reward_, 500);
  EXPECT_NEAR(obj("BusPlayer")->transform().position().z, 0.f, 1e-3f) << "moved to the start point";
  advance(1.1);
  EXPECT_FALSE(obj("Event/Route")->activeSelf()) << "the route opens 1.2 s after the set-up";
  advance(0.2);
  EXPECT_TRUE(obj("Event/Route")->activeSelf());
  EXPECT_EQ(gc->Objectives_, 8);
  EXPECT_TRUE(obj("Loading")->activeSelf());
  advance(1.3);
  EXPECT_FALSE(obj("Loading")->activeSelf()) << "the loading panel lifts 2.5 s after the start";
  EXPECT_EQ(EventBusStop::open(), stop(0));
}

class EventPayOutTest : public EventRouteTest, public ::testing::WithParamInterface<int> {};

TEST_P(EventPayOutTest, EightStopsInOrderAlternateAndPayFiveHundredLessPenalties) {
  const int penalties = GetParam();
  advance(3.0);
  auto* red = obj("RedLight/Red")->GetComponent<RedColScript>();
  for (int k = 0; k < 8; ++k) {
    if (k == 3)
      for (int p = 0; p < penalties; ++p) red->FirstCall();  // red lights on the way
    // Only the stop being served is open; a later one takes nothing.
    for (int j = 0; j < 8; ++j) EXPECT_EQ(obj("Event/Route/Stop" + std::to_string(j))->activeSelf(), j == k) << k;
    EXPECT_EQ(EventBusStop::pickUp, k % 2 == 0) << "stop " << k;
    const double t = serve(k);
    EXPECT_EQ(gc->events.count, k + 1);
    // A boarding takes 18 s, an alighting 20 s.
    EXPECT_NEAR(t, k % 2 == 0 ? 18.0 : 20.0, 0.15) << "stop " << k;
    EXPECT_FALSE(omni::can_drive) << "the bus is given back";
    EXPECT_FALSE(rb->isKinematic());
    if (k < 7) {
      EXPECT_EQ(Prefs::GetInt(keys::Coins, 0), 250) << "paid only at the end";
    }
  }
  EXPECT_EQ(Prefs::GetInt(keys::Coins, 0), 250 + 500 - 10 * penalties);
  EXPECT_TRUE(obj("Complete")->activeSelf());
  EXPECT_TRUE(gc->finished());
  gc->CheckEventObjectives();  // a late report pays nothing more
  EXPECT_EQ(Prefs::GetInt(keys::Coins, 0), 250 + 500 - 10 * penalties);
  EXPECT_EQ(gc->events.count, 8);
}

INSTANTIATE_TEST_SUITE_P(Penalties, EventPayOutTest, ::testing::Values(0, 3));

TEST_F(EventRouteTest, AStopEnteredTwiceCountsOnce) {
  advance(3.0);
  parkAt(0);
  ASSERT_TRUE(stop(0)->holding());
  // The bus sits in the zone for the whole sequence: one count.
  advance(25.0);
  EXPECT_EQ(gc->events.count, 1);
  // Back into the served stop: it is closed and its zone off.
  parkAt(0);
  obj("Event/Route/Stop0")->SetActive(true);
  advance(25.0);
  EXPECT_EQ(gc->events.count, 1);
  EXPECT_FALSE(omni::can_drive);
  EXPECT_FALSE(obj("Event/Route/Stop0")->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(obj("Event/Route/Stop1")->activeSelf());
}

TEST_F(EventRouteTest, RestartReloadsTheRouteFromItsFirstStop) {
  advance(3.0);
  serve(0);
  serve(1);
  serve(2);
  ASSERT_EQ(gc->events.count, 3);
  ASSERT_FALSE(EventBusStop::pickUp);
  gc->EventGameRestart();
  advance(6.0);  // the break before the load, then the new scene's start-up
  bind();
  EXPECT_EQ(gc->events.count, 0);
  EXPECT_EQ(gc->reward_, 500);
  EXPECT_TRUE(EventBusStop::pickUp);
  EXPECT_TRUE(obj("Event/Route/Stop0")->activeSelf());
  EXPECT_FALSE(obj("Event/Route/Stop1")->activeSelf());
  EXPECT_EQ(Prefs::GetInt(keys::Coins, 0), 250);
  EXPECT_NEAR(serve(0), 18.0, 0.15) << "the first stop boards again";
}

// The shipped event scene: the route opens on its first stop with the bus at
// the start, under the root the stops find it by.
using ShippedEventScene = RouteTest;

TEST_F(ShippedEventScene, OpensOnItsFirstStopWithTheBusAtTheStart) {
  engine->scenes().loadNow("BusGamePlayEvent");
  advance(3.0);
  GameObject* gc = GameObject::Find("GameController");
  ASSERT_NE(gc, nullptr);
  auto* c = gc->GetComponent<GameController>();
  EXPECT_EQ(c->events.points.size(), 8u);
  EXPECT_EQ(c->Objectives_, 8);
  EXPECT_TRUE(GameManager::Instance().isEvent);
  ASSERT_NE(EventBusStop::open(), nullptr);
  EXPECT_EQ(&EventBusStop::open()->gameObject(), c->events.points[0].get());
  EXPECT_FALSE(c->events.points[1]->activeSelf());
  GameObject* holder = GameObject::FindWithTag("BusPlayer");
  ASSERT_NE(holder, nullptr);
  GameObject* start = GameObject::Find("Event/Start");
  ASSERT_NE(start, nullptr);
  EXPECT_LT(glm::length(holder->transform().position() - start->transform().position()), 1e-3f);
  EXPECT_EQ(c->buses_[0]->parent(), holder);
  EXPECT_FALSE(c->gamepopup.loading_->activeSelf());
}

}  // namespace
}  // namespace cb::test
