#pragma once
// The roads as the driver reads them: straight strips of road, the junctions
// where two of them cross, and a route along the right-hand lanes from the
// bus to a stop, turning at junctions on arcs that stay in the lanes. A bus
// that keeps to its lanes only ever meets the signal zones of its own
// approaches and the traffic of its own lane (and of the lanes it crosses
// when turning left). Pure functions of the strips; no game object.
//
// Ground coordinates are (x, z) of the world, in units.
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace cb::autopilot {

/// A straight road: its centre line from `a` to `b` and its full width.
struct RoadStrip {
  Vec2 a{0, 0}, b{0, 0};
  float width = 14.f;
};

struct LaneTurns {
  float rightRadius = 10.f;  ///< units: tight, the inner kerb is near
  float leftRadius = 12.f;   ///< units: across the junction to the far lane
  float minRadius = 7.f;     ///< units: the tightest arc the bus is asked to drive
  /// Units right of the new lane a right turn ends in: the front overhang
  /// swings out of the turn, towards the oncoming lanes.
  float rightInset = 1.5f;
  float turnCost = 20.f;     ///< units of road one turn is worth, choosing between ways
};

struct LanePlan {
  std::vector<Vec2> points;  ///< from the bus, through the stop, `beyond` past it
  float stopAlong = 0.f;     ///< distance along `points` of the stop
  /// Junctions passed, in order (indices into RoadGrid::junctions()).
  std::vector<int> junctions;
};

class RoadGrid {
 public:
  RoadGrid() = default;
  explicit RoadGrid(std::vector<RoadStrip> strips);

  bool empty() const { return nodes_.empty(); }
  const std::vector<Vec2>& junctions() const { return nodes_; }

  /// A lane route from the bus (at `bus`, heading `busFwd`) to the stop (at
  /// `stop` on its lane, facing `stopFwd`), ending `beyond` past the stop.
  /// Junction-to-junction legs in `avoid` (pairs of junction indices, either
  /// way round) cost extra, so a second plan can take another way. Nullopt
  /// when the bus or the stop is on no strip or no way leads there.
  std::optional<LanePlan> plan(Vec2 bus, Vec2 busFwd, Vec2 stop, Vec2 stopFwd, float beyond, const LaneTurns& turns,
                               const std::set<std::pair<int, int>>& avoid = {}) const;

 private:
  struct OnStrip {
    int strip = -1;
    float t = 0.f;     ///< units along the strip from its `a`
    float sign = 1.f;  ///< +1 heading from `a` to `b`, -1 back
  };
  std::optional<OnStrip> locate(Vec2 p, Vec2 fwd) const;
  Vec2 dir(int strip) const;

  std::vector<RoadStrip> strips_;
  std::vector<Vec2> nodes_;
  /// Per strip: its junctions as (units along the strip, junction index), in order.
  std::vector<std::vector<std::pair<float, int>>> onStrip_;
  /// Per junction: (neighbouring junction, strip joining them).
  std::vector<std::vector<std::pair<int, int>>> next_;
};

/// Points of an arc of `radius` from the lane heading `d1` into the lane
/// heading `d2`, the two lanes meeting at `meet`: from the arc's start on the
/// first lane to its end on the second (both included).
std::vector<Vec2> laneArc(Vec2 meet, Vec2 d1, Vec2 d2, float radius);

}  // namespace cb::autopilot
