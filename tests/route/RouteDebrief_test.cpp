// The debrief map's content: exactly the penalties charged since its level
// loaded, in order with their kinds and times; the result panel steps aside
// while the map is open and comes back when it closes; the city's streets
// lie faintly under the path, cut to the map.
#include "route/RouteDebrief.h"

#include <gtest/gtest.h>

#include "platform/car/CarController.h"
#include "platform/core/Screen.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiSystem.h"
#include "session/PenaltyLog.h"
#include "tests/support/EngineFixture.h"

namespace cb {
namespace {

class RouteDebriefTest : public test::EngineTest {};

TEST_F(RouteDebriefTest, ListsExactlyThePenaltiesOfItsLevel) {
  penalty_log::note(penalty_log::Kind::TrafficHit);  // charged in an earlier level
  advance(1);
  GameObject* hud = GameObject::Create("HUD");
  auto* map = hud->AddComponent<RouteDebrief>();
  GameObject* panel = GameObject::Create("LevelFailed", hud);
  advance(2);
  penalty_log::note(penalty_log::Kind::RedLight);
  advance(3);
  penalty_log::note(penalty_log::Kind::TrafficHit);
  penalty_log::note(penalty_log::Kind::Hurdle);

  const auto marks = map->penalties();
  ASSERT_EQ(marks.size(), 3u);
  const int kinds[] = {0, 1, 2};
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].kind, kinds[i]);
  EXPECT_NEAR(marks[0].seconds, 2.0, 0.05);
  EXPECT_NEAR(marks[1].seconds, 5.0, 0.05);

  map->Open();
  EXPECT_TRUE(map->isOpen());
  EXPECT_FALSE(panel->activeSelf()) << "the panel's buttons are not under the map";
  map->Close();
  EXPECT_TRUE(panel->activeSelf());
}

// A bus drives 80 m east along one street of a small city: the street it
// drove, the one across it, a piece turned a quarter and one at a slant show
// under the path, each inside the map's area; what is not a road does not.
TEST_F(RouteDebriefTest, DrawsTheStreetsFaintlyUnderThePathInsideTheMap) {
  Screen::width = 1280;
  Screen::height = 720;
  GameObject* roads = GameObject::Create("Roads");
  auto piece = [&](const char* name, Vec3 at, Vec3 size, float yaw) {
    Transform& t = GameObject::Create(name, roads)->transform();
    t.setPosition(at);
    t.setLocalScale(size);
    t.setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
  };
  piece("RoadEW_0", {40, 0, 0}, {400, 0.02f, 14}, 0);  // far longer than the map shows
  piece("RoadNS_0", {0, 0, 0}, {14, 0.02f, 400}, 0);
  piece("RoadTurned", {60, 0, 20}, {14, 0.02f, 30}, 90);  // 30 m east-west
  piece("RoadSlant", {20, 0, 20}, {6, 0.02f, 12}, 45);
  piece("Sidewalk", {40, 0, 10}, {80, 0.02f, 3}, 0);
  GameObject* bus = GameObject::Create("Bus");
  bus->AddComponent<Rigidbody>()->setKinematic(true);
  bus->AddComponent<CarController>();
  auto* map = GameObject::Create("HUD")->AddComponent<RouteDebrief>();
  for (int x = 0; x <= 80; x += 2) {
    bus->transform().setPosition({static_cast<float>(x), 0, 0});
    advance(0.3);
  }
  ASSERT_GE(map->path().size(), 30u);
  map->Open();
  frames(1);

  const auto& cmds = engine->system<UiSystem>()->immediate().cmds;
  // The map's area in the draw list's pixels (origin bottom-left).
  const Rect area = Rect::MinMax({40, 40}, {1280 * 0.64f - 20, 720 - 90});
  struct Drawn {
    Rect box;
    bool square;  ///< its sides run along the screen's axes
  };
  std::vector<Drawn> streets;
  size_t firstPath = cmds.size(), lastStreet = 0;
  for (size_t i = 0; i < cmds.size(); ++i) {
    const UiDrawCmd& c = cmds[i];
    if (c.kind != UiDrawCmd::Kind::Quad) continue;
    Vec2 mn = c.corner[0], mx = c.corner[0];
    for (const Vec2& p : c.corner) mn = glm::min(mn, p), mx = glm::max(mx, p);
    if (c.color == RouteDebrief::kStreetColor) {
      streets.push_back({Rect::MinMax(mn, mx), std::fabs(c.corner[0].x - c.corner[3].x) < 0.5f});
      lastStreet = i;
    } else if (c.color == Color{0.35f, 0.75f, 1.f, 1}) {
      firstPath = std::min(firstPath, i);
    }
  }
  ASSERT_EQ(streets.size(), 4u) << "four road pieces; the sidewalk is no street";
  EXPECT_LT(lastStreet, firstPath) << "the path is drawn over the streets";
  for (const Drawn& d : streets) {
    EXPECT_GE(d.box.x, area.x - 0.5f);
    EXPECT_LE(d.box.xMax(), area.xMax() + 0.5f);
    EXPECT_GE(d.box.y, area.y - 0.5f);
    EXPECT_LE(d.box.yMax(), area.yMax() + 0.5f);
  }
  // Drawn in the order the scene holds them: the street driven runs the
  // map's whole width, the one across its whole height; the turned piece
  // lies east-west, the slanted one at its slant.
  EXPECT_NEAR(streets[0].box.width, area.width, 1.f);
  EXPECT_LT(streets[0].box.height, area.height * 0.5f);
  EXPECT_NEAR(streets[1].box.height, area.height, 1.f);
  EXPECT_GT(streets[2].box.width, 1.8f * streets[2].box.height);
  EXPECT_TRUE(streets[2].square);
  EXPECT_FALSE(streets[3].square);
}

}  // namespace
}  // namespace cb
