#pragma once
// The autopilot's driving: a route on the ground as a polyline, the speed it
// may drive at each point (corners, a stop to make, something to stop
// behind), and the steering and pedal values that follow it. Pure functions
// of what the driver sees; they touch no game object.
//
// Ground coordinates are (x, z) of the world, in units (metres); speeds are
// units per second.
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace cb::autopilot {

/// Where a point lies relative to a route.
struct RouteProjection {
  float along = 0.f;    ///< distance from the route's start to the nearest route point
  float lateral = 0.f;  ///< distance from the route to the point (always >= 0)
};

class Route {
 public:
  Route() = default;
  explicit Route(std::vector<Vec2> points);

  const std::vector<Vec2>& points() const { return pts_; }
  bool empty() const { return pts_.size() < 2; }
  float length() const { return cum_.empty() ? 0.f : cum_.back(); }
  /// The point `s` units along the route (clamped to its ends). The last
  /// point asked for is kept: the driver's searches of one frame all start
  /// from the same distance along.
  Vec2 at(float s) const;
  /// The points of a search that moves on along the route: the very values
  /// at() gives, each found from the leg of the one before.
  class Walker {
   public:
    explicit Walker(const Route& r) : route_(r) {}
    /// As route.at(s); `s` may not be less than the last one asked for.
    Vec2 at(float s);

   private:
    const Route& route_;
    size_t leg_ = 1;  // the first vertex beyond the last point: cum_[leg_] > its distance
  };
  /// The direction of travel `s` units along the route (unit vector).
  Vec2 directionAt(float s) const;
  /// The nearest point of the route to `p`. With `fromAlong`, only the part
  /// of the route at or after that distance is searched (so a route that
  /// doubles back is not mistaken for its later part).
  RouteProjection project(Vec2 p, float fromAlong = 0.f) const;
  /// A lower bound on the distance from `p` to the route's points between
  /// `from` and `to` units along (the nearest of the legs that part covers);
  /// INFINITY for an empty route.
  float distanceBetween(Vec2 p, float from, float to) const;
  /// Distance along the route of vertex i.
  float vertexAlong(size_t i) const { return cum_[i]; }
  /// Turn at vertex i in degrees (0 straight on, 180 turning back); 0 at the ends.
  float turnAngle(size_t i) const;

 private:
  /// Index of the first leg (by its end vertex, from 1) that ends at or after `along`.
  size_t firstLegReaching(float along) const;

  /// The point at distance s within the route, by the leg ending at vertex i.
  Vec2 onLeg(size_t i, float s) const;

  std::vector<Vec2> pts_;
  std::vector<float> cum_;
  mutable bool keptValid_ = false;  // at()'s last answer
  mutable float keptS_ = 0.f;
  mutable Vec2 kept_{0, 0};
};

/// Corners of a path over the roads' navigation mesh hug the inner kerb of
/// each turn; a bus cuts them too tightly. Pushes every interior corner out
/// of its turn by `offset` units (never further than half the shorter
/// neighbouring leg), so turns are driven wider, nearer the lane.
std::vector<Vec2> widenCorners(const std::vector<Vec2>& corners, float offset);

/// A route that keeps to the lanes through one turn: along the bus's own
/// line (through `bus`, heading `busFwd`) to where it meets the stop's line
/// (through `stop`, heading `stopFwd`), round an arc of `radius` tangent to
/// both, and on to the stop. Nullopt when the two lines do not make one turn
/// ahead of the bus and before the stop (parallel lines, a turn behind the
/// bus, a stop before the turn). The arc is tightened when the bus is already
/// closer to the turn than the arc needs, down to `minRadius`.
std::optional<std::vector<Vec2>> laneTurnRoute(Vec2 bus, Vec2 busFwd, Vec2 stop, Vec2 stopFwd, float radius,
                                                float minRadius);

struct DriverTuning {
  float cruiseSpeed = 9.f;     ///< units/s on a straight road
  float cornerSpeed = 4.f;     ///< units/s through a sharp right-angle corner
  float lateralAccel = 1.2f;   ///< units/s² allowed round a curve
  float comfortDecel = 1.5f;   ///< units/s² the speed profile plans with
  float hardDecel = 3.f;       ///< units/s² still acceptable to stop for an amber light
  float wheelbase = 6.4f;      ///< units between the axles
  float rearAxle = 3.2f;       ///< units from the body's centre back to the rear axle
  float maxSteerDeg = 35.f;    ///< full lock at a standstill, degrees
  float highSpeedSteerDeg = 12.f;  ///< full lock at `highSpeedSteerAt`
  float highSpeedSteerAt = 16.7f;  ///< units/s
  float minLookahead = 6.f;    ///< units
  float lookaheadTime = 1.1f;  ///< seconds of travel the lookahead adds
  float maxLookahead = 16.f;   ///< units
};

/// The highest speed allowed at `along` (the bus's position on the route) so
/// it can still slow for every corner ahead and be at rest at `stopAt` (a
/// distance along the route), braking at the tuning's comfortable rate.
float targetSpeed(const Route& route, float along, std::optional<float> stopAt, const DriverTuning& t);

/// The bus as the driver sees it.
struct BusState {
  Vec2 position{0, 0};  ///< centre of the body on the ground
  Vec2 forward{0, 1};   ///< unit heading on the ground
  float speed = 0.f;    ///< units/s along `forward` (negative backwards)
};

/// What the driver does with the controls: steering -1 (left) .. 1 (right),
/// throttle and brake 0..1, and whether the hand brake is held.
struct Controls {
  float steer = 0.f;
  float throttle = 0.f;
  float brake = 0.f;
  bool handbrake = false;
};

/// Pure pursuit from the rear axle to a point one lookahead along the route.
float steerTowards(const Route& route, const BusState& bus, const DriverTuning& t);

/// Pedals that bring `speed` to `target`. The brake stays below half travel
/// when nearly at rest (a full brake pedal at a standstill selects reverse in
/// the automatic gearbox); a target of zero at walking pace holds the hand brake.
Controls pedalsFor(float speed, float target);

/// Distance along the route (from `fromAlong`, looking `range` units ahead)
/// where a disc of `radius` around `p` first touches a corridor `halfWidth`
/// wide either side of the route; nullopt when it does not.
std::optional<float> firstContact(const Route& route, float fromAlong, float range, Vec2 p, float radius,
                                  float halfWidth);

/// An oriented box on the ground: centre, unit axis of its local x, and the
/// half extents along its local x and z.
struct GroundBox {
  Vec2 center{0, 0};
  Vec2 axisX{1, 0};
  Vec2 half{1, 1};
};
/// Distance along the route (from `fromAlong`, `range` ahead) where a body
/// `halfWidth` either side of the route first touches the box; nullopt when never.
std::optional<float> firstContact(const Route& route, float fromAlong, float range, const GroundBox& box,
                                  float halfWidth);

/// Where along the route (from `fromAlong`, `range` ahead) a body
/// `halfWidth` either side of the route first touches the box and where it
/// stops touching it again (the end of the search when it still does);
/// nullopt when it never touches it.
std::optional<std::pair<float, float>> contactSpan(const Route& route, float fromAlong, float range,
                                                   const GroundBox& box, float halfWidth);

}  // namespace cb::autopilot
