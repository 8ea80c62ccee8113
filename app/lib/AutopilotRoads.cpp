/*
 * Builds a graph of junctions from the places where road strips cross, and plans lane routes over
 * it. The constructor numbers the junctions, lists them along each strip and links neighbours;
 * those indices are shared by all the tables and stay fixed afterwards. plan() puts the bus and
 * the stop on strips, picks the first junction ahead of the one and the last before the other,
 * searches for the cheapest way between them, and then draws an arc at each junction where the
 * heading turns.
 */
#include "app/lib/AutopilotRoads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace cb::autopilot {
namespace {

constexpr float kMergeJunctions = 1.f;  // units: crossings this close are one junction
constexpr float kOnStripMargin = 1.f;   // units beyond a strip's edge still on it
constexpr float kAhead = 4.f;           // units: a junction nearer than this is being crossed
constexpr float kAvoidCost = 200.f;     // units of road a leg to avoid is worth
constexpr int kArcPoints = 10;

// Heading (0, 1) has (1, 0) on its right, and cross() of the two is -1: a negative cross product
// means a right turn throughout.
Vec2 rightOf(Vec2 f) { return {f.y, -f.x}; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// A cosine of 0.7 is about 45 degrees: gentler bends count as straight on, and those beyond about
// 135 degrees as U-turns.
bool isTurn(Vec2 din, Vec2 dout) { return glm::dot(din, dout) < 0.7f; }
bool isUTurn(Vec2 din, Vec2 dout) { return glm::dot(din, dout) < -0.7f; }

/// Where the two lanes through junction `c` meet: the incoming lane `offIn`
/// right of the centre line heading `din`, the outgoing one `offOut` right of
/// the line heading `dout`.
Vec2 lanesMeet(Vec2 c, Vec2 din, Vec2 dout, float offIn, float offOut) {
  // At a right-angle crossing each offset slides along the other lane: heading (0, 1) into (1, 0)
  // with both offsets 3.5 gives c + (3.5, -3.5).
  return c + rightOf(din) * offIn + rightOf(dout) * offOut;
}

float tangentLength(Vec2 d1, Vec2 d2, float radius) {
  // The clamp keeps rounding from pushing the dot product past 1, where acos gives NaN. A
  // right-angle turn of radius 10 starts 10 units before the meeting point; towards a U-turn the
  // length grows without bound, so callers rule those out first.
  const float theta = std::acos(std::clamp(glm::dot(d1, d2), -1.f, 1.f));
  return radius * std::tan(theta * 0.5f);
}

}  // namespace

// The centre lies one radius to the inner side of the arc's start. Meeting at (0, 0) from (0, 1)
// into (1, 0) with radius 10, the arc starts at (0, -10), turns about (10, -10) and ends at (10,
// 0).
std::vector<Vec2> laneArc(Vec2 meet, Vec2 d1, Vec2 d2, float radius) {
  const float theta = std::acos(std::clamp(glm::dot(d1, d2), -1.f, 1.f));
  const float t = radius * std::tan(theta * 0.5f);
  const Vec2 a = meet - d1 * t, b = meet + d2 * t;
  const bool right = cross(d1, d2) < 0.f;
  const Vec2 c = a + (right ? rightOf(d1) : -rightOf(d1)) * radius;
  const float a0 = std::atan2(a.y - c.y, a.x - c.x);
  const float sweep = right ? -theta : theta;
  std::vector<Vec2> pts{a};
  for (int i = 1; i < kArcPoints; ++i) {
    const float ang = a0 + sweep * float(i) / kArcPoints;
    pts.push_back(c + Vec2{std::cos(ang), std::sin(ang)} * radius);
  }
  pts.push_back(b);
  return pts;
}

RoadGrid::RoadGrid(std::vector<RoadStrip> strips) : strips_(std::move(strips)) {
  onStrip_.resize(strips_.size());
  for (size_t i = 0; i < strips_.size(); ++i) {
    for (size_t j = i + 1; j < strips_.size(); ++j) {
      const Vec2 p = strips_[i].a, r = strips_[i].b - p, q = strips_[j].a, s = strips_[j].b - q;
      const float k = cross(r, s);
      // The cross product scales with both lengths, so the limit does too and tests the angle
      // alone.
      if (std::fabs(k) < 1e-3f * glm::length(r) * glm::length(s)) continue;  // parallel
      // Fractions along the two strips, with the ends included: a road that stops on another's
      // centre line still makes a junction.
      const float u = cross(q - p, s) / k, v = cross(q - p, r) / k;
      if (u < 0.f || u > 1.f || v < 0.f || v > 1.f) continue;
      const Vec2 at = p + r * u;
      int node = -1;
      for (size_t n = 0; n < nodes_.size() && node < 0; ++n)
        if (glm::length(nodes_[n] - at) < kMergeJunctions) node = static_cast<int>(n);
      if (node < 0) {
        node = static_cast<int>(nodes_.size());
        nodes_.push_back(at);
      }
      for (size_t w : {i, j}) {
        auto& list = onStrip_[w];
        const float along = glm::dot(at - strips_[w].a, dir(static_cast<int>(w)));
        // Merged crossings could list one junction twice on a strip, which would link it to itself
        // and leave a leg with no direction.
        if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.second == node; }))
          list.emplace_back(along, node);
      }
    }
  }
  next_.resize(nodes_.size());
  for (size_t w = 0; w < onStrip_.size(); ++w) {
    auto& list = onStrip_[w];
    // Sorted by distance, neighbours in the list are neighbours on the road, so linking adjacent
    // entries both ways gives each leg of the strip.
    std::sort(list.begin(), list.end());
    for (size_t k = 1; k < list.size(); ++k) {
      next_[list[k - 1].second].emplace_back(list[k].second, static_cast<int>(w));
      next_[list[k].second].emplace_back(list[k - 1].second, static_cast<int>(w));
    }
  }
}

Vec2 RoadGrid::dir(int strip) const {
  const Vec2 d = strips_[strip].b - strips_[strip].a;
  return glm::length(d) > 1e-4f ? glm::normalize(d) : Vec2{0, 1};
}

std::optional<RoadGrid::OnStrip> RoadGrid::locate(Vec2 p, Vec2 fwd) const {
  std::optional<OnStrip> best;
  float bestAlign = -1.f;
  for (size_t w = 0; w < strips_.size(); ++w) {
    const Vec2 d = dir(static_cast<int>(w));
    const float len = glm::length(strips_[w].b - strips_[w].a);
    const float t = glm::dot(p - strips_[w].a, d), lat = std::fabs(cross(d, p - strips_[w].a));
    // A strip 14 wide takes points up to 8 units from its centre line.
    if (t < -kOnStripMargin || t > len + kOnStripMargin || lat > strips_[w].width * 0.5f + kOnStripMargin) continue;
    // Where strips overlap at a junction, the one best in line with the heading wins, whichever
    // way it was drawn; the sign then tells the direction.
    const float align = std::fabs(glm::dot(d, fwd));
    if (align > bestAlign) {
      bestAlign = align;
      best = OnStrip{static_cast<int>(w), t, glm::dot(d, fwd) >= 0.f ? 1.f : -1.f};
    }
  }
  return best;
}

std::optional<LanePlan> RoadGrid::plan(Vec2 bus, Vec2 busFwd, Vec2 stop, Vec2 stopFwd, float beyond,
                                       const LaneTurns& turns, const std::set<std::pair<int, int>>& avoid) const {
  if (empty() || glm::length(busFwd) < 1e-4f || glm::length(stopFwd) < 1e-4f) return std::nullopt;
  busFwd = glm::normalize(busFwd);
  stopFwd = glm::normalize(stopFwd);
  const auto from = locate(bus, busFwd), to = locate(stop, stopFwd);
  if (!from || !to) return std::nullopt;
  const Vec2 dStart = dir(from->strip) * from->sign, dGoal = dir(to->strip) * to->sign;
  // The middle of the right-hand lane is a quarter of the full width from the centre line: 3.5
  // units on a 14-unit road.
  const float offStart = strips_[from->strip].width / 4, offGoal = strips_[to->strip].width / 4;

  LanePlan out;
  const auto finish = [&](std::vector<Vec2> pts) {
    pts.push_back(stop);
    float len = 0.f;
    for (size_t i = 1; i < pts.size(); ++i) len += glm::length(pts[i] - pts[i - 1]);
    // Taken before the point past the stop is added, so it measures to the stop itself.
    out.stopAlong = len;
    pts.push_back(stop + stopFwd * beyond);
    out.points = std::move(pts);
    return out;
  };

  // The first junction ahead of the bus, and the last one before the stop.
  const auto& busList = onStrip_[from->strip];
  int first = -1;
  float firstDist = 0.f;
  for (size_t k = 0; k < busList.size(); ++k) {
    const auto& e = busList[from->sign > 0 ? k : busList.size() - 1 - k];
    const float d = (e.first - from->t) * from->sign;
    // Heading back from 30 with junctions at 10 and 28, the one 2 units ahead is passed over and
    // the one 20 units ahead is taken.
    if (d > kAhead) {
      first = e.second;
      firstDist = d;
      break;
    }
  }
  const auto& stopList = onStrip_[to->strip];
  int last = -1;
  for (size_t k = 0; k < stopList.size(); ++k) {
    const auto& e = stopList[to->sign > 0 ? stopList.size() - 1 - k : k];
    if ((e.first - to->t) * to->sign < 0.f) {
      last = e.second;
      break;
    }
  }
  // Already on the stop's lane, short of it, with no junction between.
  if (from->strip == to->strip && from->sign == to->sign && (to->t - from->t) * from->sign > 2.f &&
      (first < 0 || firstDist > (to->t - from->t) * from->sign))
    return finish({bus});
  if (first < 0 || last < 0) return std::nullopt;

  // The radius of a turn at the first junction: tightened when the bus is
  // already nearer than the arc needs; nullopt when it cannot be driven.
  const auto firstTurn = [&](Vec2 dout, float offOut) -> std::optional<float> {
    const bool right = cross(dStart, dout) < 0.f;
    float r = right ? turns.rightRadius : turns.leftRadius;
    const Vec2 meet = lanesMeet(nodes_[first], dStart, dout, offStart, offOut + (right ? turns.rightInset : 0.f));
    const float room = glm::dot(meet - bus, dStart) - 0.5f;  // from the bus to the meeting point
    const float need = tangentLength(dStart, dout, r);
    // The length needed shrinks in step with the radius. A right-angle turn of radius 10 with 8
    // units of room becomes radius 8; with 6 it falls below the default minimum of 7 and is
    // refused.
    if (need > room) r *= std::max(0.f, room) / need;
    if (r < turns.minRadius) return std::nullopt;
    return r;
  };

  // Cheapest way over (junction, junction came from) states; -1: the bus's own approach.
  const int n = static_cast<int>(nodes_.size());
  // The junction before belongs to the state because turn costs and the U-turn ban depend on the
  // heading of arrival. With 3 junctions, junction 2 reached from 1 is 2 * 4 + 2 = 10, and the
  // goal is 12, one past the largest state.
  const auto stateOf = [n](int node, int prev) { return node * (n + 1) + (prev + 1); };
  const int goal = n * (n + 1);
  std::vector<float> cost(goal + 1, std::numeric_limits<float>::infinity());
  std::vector<int> back(goal + 1, -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> todo;
  cost[stateOf(first, -1)] = firstDist;
  todo.push({firstDist, stateOf(first, -1)});
  const auto incoming = [&](int node, int prev) {
    return prev < 0 ? dStart : glm::normalize(nodes_[node] - nodes_[prev]);
  };
  const auto relax = [&](int s, int to, float c) {
    if (c < cost[to]) {
      cost[to] = c;
      back[to] = s;
      todo.push({c, to});
    }
  };
  while (!todo.empty()) {
    const auto [c, s] = todo.top();
    todo.pop();
    // A state is queued again when a cheaper way to it turns up; the older, dearer entry is
    // dropped here.
    if (c > cost[s]) continue;
    if (s == goal) break;
    const int node = s / (n + 1), prev = s % (n + 1) - 1;
    const Vec2 din = incoming(node, prev);
    const bool atFirst = prev < 0;
    // The last junction leads to the goal only if the stop's heading can be taken from this
    // arrival; otherwise the search may come back to it from another side. The distance on to the
    // stop is the same for each way, so it is left out.
    if (node == last && !isUTurn(din, dGoal) && (!atFirst || !isTurn(din, dGoal) || firstTurn(dGoal, offGoal)))
      relax(s, goal, c + (isTurn(din, dGoal) ? turns.turnCost : 0.f));
    for (const auto& [m, strip] : next_[node]) {
      const Vec2 dout = glm::normalize(nodes_[m] - nodes_[node]);
      if (isUTurn(din, dout)) continue;
      if (atFirst && isTurn(din, dout) && !firstTurn(dout, strips_[strip].width / 4)) continue;
      float step = glm::length(nodes_[m] - nodes_[node]) + (isTurn(din, dout) ? turns.turnCost : 0.f);
      // A price and not a ban: an avoided leg is still used when the other ways cost over 200
      // units more, or when there are none.
      if (avoid.count({node, m}) || avoid.count({m, node})) step += kAvoidCost;
      relax(s, stateOf(m, node), c + step);
    }
  }
  if (back[goal] < 0) return std::nullopt;

  // The junctions in order, with the strip each is entered by.
  std::vector<int> states;
  // The start state has no predecessor, so its -1 ends the chain; the goal itself is left out.
  for (int s = back[goal]; s >= 0; s = back[s]) states.push_back(s);
  std::reverse(states.begin(), states.end());
  std::vector<Vec2> pts{bus};
  for (size_t k = 0; k < states.size(); ++k) {
    const int node = states[k] / (n + 1), prev = states[k] % (n + 1) - 1;
    out.junctions.push_back(node);
    const Vec2 din = incoming(node, prev);
    const bool lastNode = k + 1 == states.size();
    const int nextNode = lastNode ? -1 : states[k + 1] / (n + 1);
    const Vec2 dout = lastNode ? dGoal : glm::normalize(nodes_[nextNode] - nodes_[node]);
    // Straight on needs no point of its own, but the junction is already listed in the plan.
    if (!isTurn(din, dout)) continue;
    const auto widthBetween = [&](int a, int b) {
      for (const auto& [m, strip] : next_[a])
        if (m == b) return strips_[strip].width;
      return 14.f;
    };
    const float offIn = prev < 0 ? offStart : widthBetween(prev, node) / 4;
    const float offOut = lastNode ? offGoal : widthBetween(node, nextNode) / 4;
    const bool right = cross(din, dout) < 0.f;
    float r = right ? turns.rightRadius : turns.leftRadius;
    if (prev < 0)
      if (auto fit = firstTurn(dout, offOut)) r = *fit;
    const Vec2 meet = lanesMeet(nodes_[node], din, dout, offIn, offOut + (right ? turns.rightInset : 0.f));
    for (const Vec2& p : laneArc(meet, din, dout, r)) pts.push_back(p);
  }
  return finish(std::move(pts));
}

}  // namespace cb::autopilot
