// The autopilot's driving rules: the speed it plans, how it widens turns,
// where it steers, which pedals it uses and when it sees something in its way.
#include "app/lib/AutopilotDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cb::autopilot {
namespace {

const DriverTuning kTuning;

// A 100-unit straight north, then a right turn and 60 units east.
Route rightTurn() { return Route({{0, 0}, {0, 100}, {60, 100}}); }

TEST(AutopilotSpeed, ProfileCanAlwaysBeFollowedAtTheComfortableRate) {
  // Wherever the bus is, the planned speed a little further on is never
  // lower than braking at the comfortable rate can reach: no corner or stop
  // comes as a surprise.
  const Route r = rightTurn();
  const float stopAt = 150.f;
  for (float s = 0.f; s + 1.f <= stopAt; s += 1.f) {
    const float v0 = targetSpeed(r, s, stopAt, kTuning), v1 = targetSpeed(r, s + 1.f, stopAt, kTuning);
    EXPECT_LE(v0 * v0, v1 * v1 + 2.f * kTuning.comfortDecel * 1.f + 0.8f) << "at " << s;
  }
}

TEST(AutopilotSpeed, LimitsByPlace) {
  struct Case {
    const char* what;
    float along;
    std::optional<float> stopAt;
    float low, high;
  };
  const Route r = rightTurn();
  const Case cases[] = {
      {"far from everything: cruise", 5.f, std::nullopt, kTuning.cruiseSpeed - 0.01f, kTuning.cruiseSpeed},
      {"at the right-angle corner", 100.f, std::nullopt, kTuning.cornerSpeed - 0.01f, kTuning.cornerSpeed + 0.01f},
      {"at the stop mark", 140.f, 140.f, 0.f, 0.f},
      {"past the stop mark", 141.f, 140.f, 0.f, 0.f},
      {"the last metres creep, never stall", 138.5f, 140.f, 0.79f, 2.3f},
  };
  for (const Case& c : cases) {
    const float v = targetSpeed(r, c.along, c.stopAt, kTuning);
    EXPECT_GE(v, c.low) << c.what;
    EXPECT_LE(v, c.high) << c.what;
  }
}

TEST(AutopilotRoute, CornersArePushedOutOfTheirTurnAndStraightPointsStay) {
  const std::vector<Vec2> corners{{0, 0}, {0, 50}, {0, 100}, {60, 100}, {60, 102}};
  const auto w = widenCorners(corners, 3.f);
  ASSERT_EQ(w.size(), corners.size());
  EXPECT_EQ(w.front(), corners.front());
  EXPECT_EQ(w.back(), corners.back());
  EXPECT_NEAR(glm::length(w[1] - corners[1]), 0.f, 1e-4f) << "a point on a straight line is no corner";
  // The right turn at (0, 100): pushed up and left, away from the inside.
  EXPECT_LT(w[2].x, 0.f);
  EXPECT_GT(w[2].y, 100.f);
  EXPECT_NEAR(glm::length(w[2] - corners[2]), 3.f, 1e-3f);
  // Next to a 2-unit leg the push is capped at half of it.
  EXPECT_NEAR(glm::length(w[3] - corners[3]), 1.f, 1e-3f);
}

TEST(AutopilotRoute, ProjectionFollowsTheRouteAndIgnoresItsEarlierPart) {
  // Out and back along the same street: from 150 on, the nearest part is the way back.
  const Route r({{0, 0}, {0, 100}, {3, 100}, {3, 0}});
  const Vec2 p{1.5f, 40.f};
  EXPECT_NEAR(r.project(p).along, 40.f, 1e-3f);
  EXPECT_NEAR(r.project(p, 110.f).along, 163.f, 1e-3f);
  EXPECT_NEAR(r.project(p, 110.f).lateral, 1.5f, 1e-3f);
}

// A junction at the origin of two 14-wide roads; the lanes run 3.5 right of
// each centre line (northbound x = 3.5, eastbound z = -3.5, westbound z = 3.5).
// The point along a route, asked for directly (at() keeps its last answer)
// and by a walker moving on along it: bit for bit what a fresh copy of the
// route gives, over routes of zero, one and many legs and searches that start
// before the route, cross vertices exactly and run past its end.
TEST(AutopilotRoute, PointsAlongAreTheSameAskedAgainOrWalked) {
  const Route routes[] = {Route(std::vector<Vec2>{}), Route(std::vector<Vec2>{{3, 4}}), rightTurn(),
                          Route({{0, 0}, {10, 0}, {10, 0.0005f}, {10, 7.5f}, {-4, 20}, {-4, 21}, {-4, 21.3f},
                                 {-3.8f, 21.5f}, {30, 40}})};
  for (const Route& r : routes) {
    SCOPED_TRACE(std::to_string(r.points().size()) + " points");
    std::vector<float> searches[4];
    for (float s = -2.f; s <= r.length() + 3.f; s += 0.5f) searches[0].push_back(s);
    for (size_t i = 0; i < r.points().size(); ++i) searches[1].push_back(r.vertexAlong(i));
    for (float s = 7.f; s <= r.length() + 3.f; s += 2.75f) searches[2].push_back(s);
    for (float s = 0.1f; s <= r.length() + 13.f; s += 13.f) searches[3].push_back(s);  // past several vertices at once
    for (const auto& search : searches) {
      Route::Walker walk(r);
      for (const float s : search) {
        const Vec2 want = Route(r).at(s);  // a copy asked once
        const Vec2 walked = walk.at(s), asked = r.at(s), again = r.at(s);
        EXPECT_TRUE(want == walked && want == asked && want == again) << "at " << s;
      }
      // Asked again in another order: the kept answer is not given for another distance.
      for (auto it = search.rbegin(); it != search.rend(); ++it) EXPECT_EQ(r.at(*it), Route(r).at(*it)) << *it;
    }
  }
}

TEST(AutopilotRoute, OneTurnKeepsToTheLanesOrIsRefused) {
  struct Case {
    const char* what;
    Vec2 bus, busFwd, stop, stopFwd;
    bool found;
    Vec2 lo, hi;  // every route point lies in this box (the turn's own lanes)
  };
  const float big = 1e9f;
  const Case cases[] = {
      {"right turn: north into eastbound", {3.5f, -40}, {0, 1}, {40, -3.5f}, {1, 0}, true, {3.49f, -big}, {big, -3.49f}},
      {"left turn: north into westbound", {3.5f, -40}, {0, 1}, {-40, 3.5f}, {-1, 0}, true, {-big, -big}, {3.51f, 3.51f}},
      {"already close: a tighter arc", {3.5f, -11.5f}, {0, 1}, {40, -3.5f}, {1, 0}, true, {3.49f, -big}, {big, -3.49f}},
      {"too close to turn at all", {3.5f, -8}, {0, 1}, {40, -3.5f}, {1, 0}, false, {}, {}},
      {"straight on: no turn", {3.5f, -40}, {0, 1}, {3.5f, 40}, {0, 1}, false, {}, {}},
      {"the turn is behind the bus", {3.5f, 10}, {0, 1}, {40, -3.5f}, {1, 0}, false, {}, {}},
      {"the stop comes before the turn", {3.5f, -40}, {0, 1}, {-20, -3.5f}, {1, 0}, false, {}, {}},
  };
  for (const Case& c : cases) {
    const auto r = laneTurnRoute(c.bus, c.busFwd, c.stop, c.stopFwd, 10.f, 7.f);
    ASSERT_EQ(r.has_value(), c.found) << c.what;
    if (!r) continue;
    EXPECT_EQ(r->front(), c.bus) << c.what;
    EXPECT_EQ(r->back(), c.stop) << c.what;
    for (const Vec2& p : *r) {
      EXPECT_TRUE(p.x >= c.lo.x && p.y >= c.lo.y && p.x <= c.hi.x && p.y <= c.hi.y)
          << c.what << ": (" << p.x << ", " << p.y << ") leaves the lanes";
    }
    // The arc meets both lines without a kink.
    const Route route(*r);
    EXPECT_GT(glm::dot(route.directionAt(0.1f), c.busFwd), 0.999f) << c.what;
    EXPECT_GT(glm::dot(route.directionAt(route.length() - 0.1f), c.stopFwd), 0.999f) << c.what;
    for (size_t i = 1; i + 1 < route.points().size(); ++i) EXPECT_LT(route.turnAngle(i), 15.f) << c.what;
  }
}

TEST(AutopilotSteering, TurnsTowardsTheRouteAndHardOverWhenItIsBehind) {
  struct Case {
    const char* what;
    BusState bus;
    float low, high;
  };
  const Route r({{0, -20}, {0, 200}});
  const Case cases[] = {
      {"on the line, heading along it", {{0, 10}, {0, 1}, 8.f}, -0.02f, 0.02f},
      {"left of the line: steer right", {{-3, 10}, {0, 1}, 8.f}, 0.05f, 1.f},
      {"right of the line: steer left", {{3, 10}, {0, 1}, 8.f}, -1.f, -0.05f},
      {"facing back down the route", {{1, 10}, {0, -1}, 0.f}, 0.99f, 1.f},
  };
  for (const Case& c : cases) {
    const float s = steerTowards(r, c.bus, kTuning);
    EXPECT_GE(s, c.low) << c.what;
    EXPECT_LE(s, c.high) << c.what;
  }
}

TEST(AutopilotPedals, NeverPressTheBrakeFarEnoughToSelectReverseNearAStandstill) {
  struct Case {
    float speed, target;
    bool throttle, brake, handbrake;
  };
  const Case cases[] = {
      {0.f, 5.f, true, false, false},   // pull away
      {9.f, 5.f, false, true, false},   // slow down
      {5.f, 5.1f, true, false, false},  // hold the speed
      {2.f, 0.f, false, true, false},   // nearly there: the brake
      {1.f, 0.f, false, true, true},    // walking pace: the brake alone lets it creep; hand brake too
      {0.3f, 0.f, false, true, true},   // at rest: hand brake
  };
  for (const Case& c : cases) {
    const Controls k = pedalsFor(c.speed, c.target);
    EXPECT_EQ(k.throttle > 0.f, c.throttle) << c.speed << " -> " << c.target;
    EXPECT_EQ(k.brake > 0.f, c.brake) << c.speed << " -> " << c.target;
    EXPECT_EQ(k.handbrake, c.handbrake) << c.speed << " -> " << c.target;
    if (c.speed < 1.2f) {
      EXPECT_LT(k.brake, 0.5f) << c.speed << " -> " << c.target;
    }
  }
}

TEST(AutopilotContacts, SeesWhatLiesAcrossItsPathAndNotWhatIsBeside) {
  const Route r({{0, 0}, {0, 100}});
  // A zone 14 wide and 2 deep across the road at 40: touched 1 before its near edge,
  // less the body's half width.
  const GroundBox across{{0, 40}, {1, 0}, {7, 1}};
  const auto hit = firstContact(r, 0.f, 80.f, across, 1.3f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(*hit, 40.f - 1.f - 1.3f, 0.5f);
  EXPECT_FALSE(firstContact(r, 0.f, 30.f, across, 1.3f)) << "beyond the range looked at";
  EXPECT_FALSE(firstContact(r, 45.f, 80.f, across, 1.3f)) << "already behind the bus";
  // The oncoming lane's zone, 7 to the left: not in the way.
  const GroundBox beside{{-7, 40}, {1, 0}, {3, 1}};
  EXPECT_FALSE(firstContact(r, 0.f, 80.f, beside, 1.3f));
  // A car in the lane ahead, and one parked on the far pavement.
  EXPECT_TRUE(firstContact(r, 0.f, 60.f, Vec2{0.5f, 30.f}, 2.6f, 1.3f));
  EXPECT_FALSE(firstContact(r, 0.f, 60.f, Vec2{-9.f, 30.f}, 2.6f, 1.3f));
}

// The searches' shortcuts (far boxes and cars ruled out before any sample is
// tried) never change an answer: over a winding route, boxes of every size
// and turn and discs all around it, each search gives what trying every
// sample of its range gives.
TEST(AutopilotContacts, ShortcutsAgreeWithTryingEverySample) {
  const Route r({{0, 0}, {0, 60}, {40, 60}, {40, 20}, {90, 20}, {90, 120}});
  const float halfWidth = 1.3f;
  const auto sampled = [&](float from, float range, auto touches) -> std::optional<std::pair<float, float>> {
    const float end = std::min(r.length(), from + range);
    float s = std::max(0.f, from);
    while (s <= end && !touches(r.at(s))) s += 0.5f;
    if (s > end) return std::nullopt;
    const float enter = s;
    while (s <= end && touches(r.at(s))) s += 0.5f;
    return std::make_pair(enter, std::min(s, end));
  };
  int boxesMet = 0, discsMet = 0, tried = 0;
  for (float from : {-5.f, 0.f, 37.f, 95.f, 180.f, 260.f})
    for (float range : {10.f, 45.f, 80.f})
      for (float x = -30.f; x <= 130.f; x += 7.f)
        for (float z = -30.f; z <= 150.f; z += 7.f) {
          const Vec2 c{x, z};
          const float a = 0.3f * (x + z);
          const GroundBox box{c, {std::cos(a), std::sin(a)}, {1.f + std::fmod(x * x, 9.f), 0.5f + std::fmod(z * z, 4.f)}};
          const Vec2 ax = glm::normalize(box.axisX), az{-ax.y, ax.x};
          const auto inBox = [&](Vec2 p) {
            const Vec2 q = p - box.center;
            return std::fabs(q.x * ax.x + q.y * ax.y) < box.half.x + halfWidth &&
                   std::fabs(q.x * az.x + q.y * az.y) < box.half.y + halfWidth;
          };
          const auto span = contactSpan(r, from, range, box, halfWidth);
          ASSERT_EQ(span, sampled(from, range, inBox)) << "box at " << x << ", " << z << " from " << from;
          const float radius = 2.6f;
          const auto inDisc = [&](Vec2 p) { return glm::length(p - c) < radius + halfWidth; };
          const auto disc = firstContact(r, from, range, c, radius, halfWidth);
          const auto want = sampled(from, range, inDisc);
          ASSERT_EQ(disc.has_value(), want.has_value()) << "disc at " << x << ", " << z << " from " << from;
          if (disc) {
            EXPECT_EQ(*disc, want->first);
          }
          boxesMet += span.has_value();
          discsMet += disc.has_value();
          ++tried;
        }
  EXPECT_GT(boxesMet, 100) << "the cases meet the route often enough to mean something";
  EXPECT_GT(discsMet, 100);
}

}  // namespace
}  // namespace cb::autopilot
