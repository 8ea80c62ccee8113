// The driver's lane routes over a small grid of roads: three east-west and
// three north-south roads 14 wide, 78 apart (junctions at 0, 78, 156).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/lib/AutopilotRoads.h"

namespace cb::autopilot {
namespace {

constexpr float kPitch = 78.f, kRoad = 14.f, kLane = kRoad / 4;

RoadGrid grid() {
  std::vector<RoadStrip> strips;
  for (int k = 0; k < 3; ++k) {
    strips.push_back({{-7.f, k * kPitch}, {2 * kPitch + 7.f, k * kPitch}, kRoad});  // east-west
    strips.push_back({{k * kPitch, -7.f}, {k * kPitch, 2 * kPitch + 7.f}, kRoad});  // north-south
  }
  return RoadGrid(strips);
}

/// Every point of the route (the path of the rear axle) lies on some road; a
/// tight right turn may brush the inner kerb corner by half a unit.
bool onRoads(const std::vector<Vec2>& route) {
  std::vector<Vec2> pts;  // the legs sampled every unit, not only their ends
  for (size_t i = 0; i + 1 < route.size(); ++i)
    for (float t = 0; t < 1.f; t += 1.f / std::max(1.f, glm::length(route[i + 1] - route[i])))
      pts.push_back(route[i] + (route[i + 1] - route[i]) * t);
  for (const Vec2& p : pts) {
    const float nearestX = std::round(p.x / kPitch) * kPitch, nearestZ = std::round(p.y / kPitch) * kPitch;
    const bool onNS = std::fabs(p.x - nearestX) <= kRoad / 2 + 0.5f;
    const bool onEW = std::fabs(p.y - nearestZ) <= kRoad / 2 + 0.5f;
    if (!onNS && !onEW) return false;
  }
  return true;
}

/// The route never turns back on itself by more than a right angle at once.
bool noUTurn(const std::vector<Vec2>& pts) {
  for (size_t i = 2; i < pts.size(); ++i) {
    const Vec2 a = pts[i - 1] - pts[i - 2], b = pts[i] - pts[i - 1];
    if (glm::length(a) < 1e-3f || glm::length(b) < 1e-3f) continue;
    if (glm::dot(glm::normalize(a), glm::normalize(b)) < -0.2f) return false;
  }
  return true;
}

TEST(AutopilotRoads, FindsTheJunctionsWhereRoadsCross) { EXPECT_EQ(grid().junctions().size(), 9u); }

struct Case {
  std::string what;
  Vec2 bus, busFwd, stop, stopFwd;
  size_t minJunctions, maxJunctions;
};

class LaneRoutes : public ::testing::TestWithParam<Case> {};

TEST_P(LaneRoutes, KeepToTheRoadsAndEndAtTheStop) {
  const Case& c = GetParam();
  const auto plan = grid().plan(c.bus, c.busFwd, c.stop, c.stopFwd, 15.f, LaneTurns{});
  ASSERT_TRUE(plan) << c.what;
  const auto& pts = plan->points;
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts.front(), c.bus);
  EXPECT_EQ(pts[pts.size() - 2], c.stop);
  EXPECT_GE(plan->junctions.size(), c.minJunctions) << c.what;
  EXPECT_LE(plan->junctions.size(), c.maxJunctions) << c.what;
  EXPECT_TRUE(onRoads(pts)) << c.what;
  EXPECT_TRUE(noUTurn(pts)) << c.what;
  float len = 0.f;
  for (size_t i = 1; i + 1 < pts.size(); ++i) len += glm::length(pts[i] - pts[i - 1]);
  EXPECT_NEAR(plan->stopAlong, len, 0.01f) << c.what;
}

// Lanes: heading north on x = k*78 + 3.5, south on x = k*78 - 3.5, east on
// z = k*78 - 3.5, west on z = k*78 + 3.5.
INSTANTIATE_TEST_SUITE_P(
    Grid, LaneRoutes,
    ::testing::Values(
        Case{"straight on along the stop's own lane", {kLane, 10}, {0, 1}, {kLane, 39}, {0, 1}, 0, 0},
        Case{"straight through a junction", {kLane, 10}, {0, 1}, {kLane, kPitch + 39}, {0, 1}, 1, 1},
        Case{"one right turn", {kLane, 40}, {0, 1}, {39, kPitch - kLane}, {1, 0}, 1, 1},
        Case{"one left turn", {kPitch + kLane, 40}, {0, 1}, {39, kPitch + kLane}, {-1, 0}, 1, 1},
        Case{"a stop behind the bus: round the block", {kLane, 60}, {0, 1}, {kLane, 20}, {0, 1}, 3, 5},
        Case{"a stop on the other lane, facing the bus", {kLane, 20}, {0, 1}, {-kLane, 50}, {0, -1}, 2, 5}),
    [](const auto& info) {
      std::string n;
      for (char ch : info.param.what) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(AutopilotRoads, AvoidingTheLegsOfAFailedAttemptTakesAnotherWay) {
  const RoadGrid g = grid();
  const Vec2 bus{kLane, 10}, stop{kPitch + 39, 2 * kPitch - kLane};
  const auto first = g.plan(bus, {0, 1}, stop, {1, 0}, 15.f, LaneTurns{});
  ASSERT_TRUE(first);
  std::set<std::pair<int, int>> used;
  for (size_t k = 1; k < first->junctions.size(); ++k) used.insert({first->junctions[k - 1], first->junctions[k]});
  ASSERT_FALSE(used.empty());
  const auto second = g.plan(bus, {0, 1}, stop, {1, 0}, 15.f, LaneTurns{}, used);
  ASSERT_TRUE(second);
  EXPECT_NE(second->junctions, first->junctions);
  EXPECT_TRUE(onRoads(second->points));
}

TEST(AutopilotRoads, NoPlanOffTheRoads) {
  const RoadGrid g = grid();
  EXPECT_FALSE(g.plan({39, 39}, {0, 1}, {kLane, 39}, {0, 1}, 15.f, LaneTurns{})) << "the bus is on a block";
  EXPECT_FALSE(RoadGrid().plan({kLane, 10}, {0, 1}, {kLane, 39}, {0, 1}, 15.f, LaneTurns{})) << "no roads";
}

}  // namespace
}  // namespace cb::autopilot
