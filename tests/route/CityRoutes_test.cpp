// The route gameplay as the shipped city holds it: career level 0 driven
// through the cockpit's pedal and the keyboard to both stops and completed;
// the guidance line of every level leading from the bus to its pick-up; a
// traffic light ahead of the bus at the start of every level with signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/car/CarSettings.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "route/BusStop.h"
#include "route/NavmeshPathDraw.h"
#include "route/Passenger.h"
#include "route/Signals.h"
#include "route/Traffic.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// The whole city runs some 50 times slower under the sanitizers: there the
// long drives are left to the optimised build (the sanitizer run would hit
// its time limit) and one level's guidance stands for all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class CityRoutes : public RouteTest {
 protected:
  CityRoutes() { CarSettings::mode = ControlMode::SteeringWheel; }

  /// Loads the city on career level `index` and runs until it is laid out.
  void play(int index) {
    GameManager& gm = GameManager::Instance();
    gm.isClassicMode = true;
    gm.CLevel = index;
    ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
    gc = GameObject::Find("GameController")->GetComponent<GameController>();
    ASSERT_NE(gc, nullptr);
    advance(6.0, kFrame);
    bus = gc->buses_[0].get();
    rb = bus->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
  }
  float speed() const { return glm::length(rb->velocity()); }

  /// The cockpit's throttle pedal, pressed and released as the UI does.
  void pedal(bool down) {
    if (down == pedalDown_) return;
    auto* race = obj("HUD/Controls/Race")->GetComponent<Button>();
    ASSERT_NE(race, nullptr);
    if (down)
      race->pointerDown({});
    else
      race->pointerUp({});
    pedalDown_ = down;
  }

  /// Drives along the bus's heading into `stop` and brakes to rest inside its
  /// zone (throttle on the pedal, brake on the down-arrow key) until the stop
  /// takes the bus over. Bounded by `limit` simulated seconds.
  void driveInto(BusStop* stop, double limit = 90.0) {
    const Vec3 goal = stop->transform().position();
    for (double t = 0; t < limit && !stop->holding(); t += kFrame) {
      const Vec3 p = bus->transform().position();
      const float ahead = glm::dot(Vec3(goal.x - p.x, 0, goal.z - p.z), bus->transform().forward());
      // Slow to a crawl over the last 30 units, stop 1 unit short of the middle.
      const float want = std::clamp((ahead - 1.f) * 0.35f, 0.f, 9.f);
      const float v = speed();
      pedal(v < want - 0.3f);
      Input::setKey(KeyCode::DownArrow, v > want + 0.6f || (want == 0.f && v > 0.f));
      frames(1, kFrame);
    }
    pedal(false);
    Input::setKey(KeyCode::DownArrow, false);
  }

  GameController* gc = nullptr;
  GameObject* bus = nullptr;
  Rigidbody* rb = nullptr;

 private:
  bool pedalDown_ = false;
};

TEST_F(CityRoutes, LevelZeroDrivenToBothStopsCompletesAndPaysTheReward) {
  if (kSanitized) GTEST_SKIP() << "a 100 s drive through the city: optimised build only";
  play(0);
  GameObject* level = gc->levels[0].LevelObj.get();
  ASSERT_TRUE(level->activeInHierarchy());
  auto* pickup = level->child(0)->GetComponent<BusStop>();
  auto* dropoff = level->child(1)->GetComponent<BusStop>();
  ASSERT_NE(pickup, nullptr);
  ASSERT_NE(dropoff, nullptr);
  ASSERT_EQ(pickup->passenger.size(), 3u);
  ASSERT_FALSE(dropoff->passengerDrop.empty());
  EXPECT_FALSE(level->child(1)->activeSelf());
  const int reward = gc->levels[0].reward_;

  driveInto(pickup);
  ASSERT_TRUE(pickup->holding()) << "bus at " << bus->transform().position().x << ", speed " << speed();
  // The boarding: everyone walks to the door and gets on.
  advance(BusStop::kPickUpSeconds + 0.5, kFrame);
  for (const auto& p : pickup->passenger) EXPECT_FALSE(p->activeSelf()) << p->name << " boarded";
  EXPECT_FALSE(level->child(0)->activeSelf());
  ASSERT_TRUE(level->child(1)->activeSelf()) << "the drop-off opens";
  advance(BusStop::kArmDelay + 0.2, kFrame);  // it arms 5 s after it opens
  ASSERT_TRUE(dropoff->armed());

  driveInto(dropoff);
  ASSERT_TRUE(dropoff->holding()) << "bus at " << bus->transform().position().x;
  for (int i = 0; i < 40 * 60 && !gc->finished(); ++i) frames(1, kFrame);
  EXPECT_TRUE(gc->finished());
  EXPECT_EQ(Prefs::GetInt("Coins"), reward);
  EXPECT_EQ(Prefs::GetInt("Level1"), 1);
  // The alighting passengers left the bus for the stop's drop point.
  for (const auto& p : dropoff->passengerDrop) {
    auto* walker = p->GetComponent<PassengerDrop>();
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->drop1) << p->name << " walked out of the door";
  }
}

class EveryCityLevel : public CityRoutes, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCityLevel, GuidanceLineLeadsFromTheBusToThePickUp) {
  if (kSanitized && GetParam() > 0) GTEST_SKIP() << "level 0 stands for all under the sanitizers";
  play(GetParam());
  NavmeshPathDraw* line = NavmeshPathDraw::Instance.get();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->gameObject().activeInHierarchy());
  EXPECT_EQ(line->gameObject().parent(), bus) << "on the driven bus";
  const auto& corners = line->path().corners;
  ASSERT_GE(corners.size(), 2u);
  const Vec3 busAt = bus->transform().position();
  const Vec3 stopAt = gc->levels[GetParam()].LevelObj->child(0)->transform().position();
  auto flat = [](Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); };
  EXPECT_LT(flat(corners.front(), busAt), 3.f);
  EXPECT_LT(flat(corners.back(), stopAt), 3.f);
  EXPECT_NEAR(corners.back().y, 0.02f, 0.3f) << "drawn on the road";
}

TEST_F(CityRoutes, EveryLevelWithSignalsMeetsALightBeforeItsFirstJunction) {
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  gc = GameObject::Find("GameController")->GetComponent<GameController>();
  ASSERT_NE(gc, nullptr);
  // The red zones of every light, on or off.
  std::vector<BoxCollider*> zones;
  for (RedColScript* r : obj("TrafficLights")->GetComponentsInChildren<RedColScript>(true))
    if (BoxCollider* b = zoneVolume(&r->gameObject())) zones.push_back(b);
  ASSERT_FALSE(zones.empty());
  int signalLevels = 0;
  for (size_t i = 0; i < gc->levels.size(); ++i) {
    if (!gc->levels[i].isSignal) continue;
    ++signalLevels;
    // Straight ahead from the start along the lane: the bus crosses a red zone.
    const Transform& start = gc->levels[i].busPosition_->transform();
    bool met = false;
    for (float d = 0; d < 90.f && !met; d += 0.5f) {
      const Vec3 p = start.position() + start.forward() * d + Vec3(0, 1, 0);
      for (BoxCollider* b : zones) {
        const Vec3 local = b->transform().InverseTransformPoint(p) - b->center();
        if (glm::all(glm::lessThanEqual(glm::abs(local), b->size() * 0.5f))) met = true;
      }
    }
    EXPECT_TRUE(met) << "level " << i;
  }
  EXPECT_GT(signalLevels, 0);
  EXPECT_FALSE(gc->levels[0].isSignal) << "the first level is forgiving";
}

// No level charges anything before the player can drive, nor in the first
// seconds after while the bus stands still at its start: nothing of the
// city's traffic or signals may be where the bus is put.
TEST_P(EveryCityLevel, NothingIsChargedBeforeOrJustAfterThePlayerHasControl) {
  if (kSanitized && GetParam() > 0) GTEST_SKIP() << "level 0 stands for all under the sanitizers";
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = true;
  gm.CLevel = GetParam();
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  gc = GameObject::Find("GameController")->GetComponent<GameController>();
  ASSERT_NE(gc, nullptr);
  GameObject* deduction = gc->gamepopup.deductionPopUp.get();
  ASSERT_NE(deduction, nullptr);
  const int reward = gc->levels[GetParam()].reward_;
  // No traffic path runs over the ground the bus and its front sensor cover
  // at the start (with a car's half width and a little room either side).
  const Transform& start = gc->levels[GetParam()].busPosition_->transform();
  for (janta_car* car : obj("Traffic")->GetComponentsInChildren<janta_car>(true)) {
    ASSERT_TRUE(car->waypoint_parent) << car->gameObject().name;
    const GameObject& path = *car->waypoint_parent;
    bool over = false;
    for (size_t k = 0; k < path.childCount() && !over; ++k) {
      const Vec3 a = path.child(k)->transform().position();
      const Vec3 b = path.child((k + 1) % path.childCount())->transform().position();
      for (float t = 0; t <= 1.f && !over; t += 0.02f) {
        const Vec3 local = start.InverseTransformPoint(a + (b - a) * t);
        over = std::fabs(local.x) < 1.3f + 1.5f && local.z > -4.8f - 3.f && local.z < 5.7f + 3.f;
      }
    }
    EXPECT_FALSE(over) << car->gameObject().name << " drives over the start of level " << GetParam();
  }
  // Up to the controls (the instruction closed with its OK as a player
  // does), then three seconds of standing still.
  double controlAt = -1.0;
  int shown = 0;
  bool wasShown = false;
  for (int i = 0; i < 30 * 60 && (controlAt < 0 || engine->clock().time < controlAt + 3.0); ++i) {
    if (gc->gamepopup.Instructions_ && gc->gamepopup.Instructions_->activeSelf()) gc->InstructionCloseBtn();
    frames(1, kFrame);
    const bool laidOut = i > 0 && !gc->gamepopup.loading_->activeSelf();
    if (controlAt < 0 && laidOut && gc->gameObjs.screenControls->activeSelf()) controlAt = engine->clock().time;
    if (deduction->activeSelf() && !wasShown) ++shown;
    wasShown = deduction->activeSelf();
  }
  ASSERT_GE(controlAt, 0.0) << "the controls never came up";
  EXPECT_EQ(shown, 0) << "a deduction was shown";
  EXPECT_EQ(gc->reward_, reward);
  EXPECT_EQ(RedColScript::voilationCount, 0);
}

INSTANTIATE_TEST_SUITE_P(City, EveryCityLevel, ::testing::Range(0, 15));

}  // namespace
}  // namespace cb::test
