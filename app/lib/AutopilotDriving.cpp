#include "app/lib/AutopilotDriving.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace cb::autopilot {
namespace {

constexpr float kSample = 0.5f;  // units between the points a contact search tries
// Units added to a reach before the legs' distance rules a contact out: more
// than the rounding of a sampled route point off its leg.
constexpr float kReachSlack = 0.05f;
// Units/s under which a stop is held with the hand brake: the foot brake,
// kept below half travel there, lets a bus creep on at walking pace.
constexpr float kHandBrakeBelow = 1.5f;

Vec2 rightOf(Vec2 forward) { return {forward.y, -forward.x}; }

float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Whether `p` is too far from where a search from `fromAlong` to `end` starts
// for any of its samples to come within `reach`: each sample lies at most
// its distance along the route from the first one. One point is looked up
// instead of every leg the search covers; the margin is far more than the
// rounding of a sampled point.
bool beyondSearch(const Route& route, float fromAlong, float end, Vec2 p, float reach) {
  const float from = std::max(0.f, fromAlong);
  if (end < from) return false;  // the search tries no sample; the caller finds that itself
  return glm::length(route.at(from) - p) > (end - from) + reach + 1.f;
}

}  // namespace

Route::Route(std::vector<Vec2> points) : pts_(std::move(points)) {
  // Repeated points would give zero-length legs without a direction.
  std::vector<Vec2> clean;
  for (const Vec2& p : pts_)
    if (clean.empty() || glm::length(p - clean.back()) > 1e-3f) clean.push_back(p);
  pts_ = std::move(clean);
  cum_.assign(pts_.size(), 0.f);
  for (size_t i = 1; i < pts_.size(); ++i) cum_[i] = cum_[i - 1] + glm::length(pts_[i] - pts_[i - 1]);
}

Vec2 Route::onLeg(size_t i, float s) const {
  const float leg = cum_[i] - cum_[i - 1];
  return pts_[i - 1] + (pts_[i] - pts_[i - 1]) * ((s - cum_[i - 1]) / leg);
}

Vec2 Route::at(float s) const {
  if (pts_.empty()) return {0, 0};
  if (pts_.size() == 1 || s <= 0.f) return pts_.front();
  if (s >= length()) return pts_.back();
  if (keptValid_ && std::bit_cast<uint32_t>(s) == std::bit_cast<uint32_t>(keptS_)) return kept_;
  const size_t i = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin());
  kept_ = onLeg(i, s);
  keptS_ = s;
  keptValid_ = true;
  return kept_;
}

Vec2 Route::Walker::at(float s) {
  const Route& r = route_;
  if (r.pts_.empty()) return {0, 0};
  if (r.pts_.size() == 1 || s <= 0.f) return r.pts_.front();
  if (s >= r.length()) return r.pts_.back();
  // The first vertex beyond s, as upper_bound finds it (one exists: s is short of the end).
  while (r.cum_[leg_] <= s) ++leg_;
  return r.onLeg(leg_, s);
}

Vec2 Route::directionAt(float s) const {
  if (pts_.size() < 2) return {0, 1};
  size_t i = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin());
  i = std::clamp<size_t>(i, 1, pts_.size() - 1);
  return glm::normalize(pts_[i] - pts_[i - 1]);
}

size_t Route::firstLegReaching(float along) const {
  // cum_ rises along the route: the legs before this one all end short of `along`.
  const auto it = std::lower_bound(cum_.begin() + 1, cum_.end(), along);
  return static_cast<size_t>(it - cum_.begin());
}

RouteProjection Route::project(Vec2 p, float fromAlong) const {
  RouteProjection best{0.f, INFINITY};
  if (pts_.empty()) return best;
  if (pts_.size() == 1) return {0.f, glm::length(p - pts_[0])};
  for (size_t i = firstLegReaching(fromAlong); i < pts_.size(); ++i) {
    const Vec2 a = pts_[i - 1], ab = pts_[i] - a;
    const float leg = cum_[i] - cum_[i - 1];
    float t = std::clamp(dot2(p - a, ab) / (leg * leg), 0.f, 1.f);
    if (cum_[i - 1] + t * leg < fromAlong) t = (fromAlong - cum_[i - 1]) / leg;
    const float d = glm::length(p - (a + ab * t));
    if (d < best.lateral) best = {cum_[i - 1] + t * leg, d};
  }
  return best;
}

float Route::distanceBetween(Vec2 p, float from, float to) const {
  if (pts_.empty()) return INFINITY;
  if (pts_.size() == 1) return glm::length(p - pts_[0]);
  float best = INFINITY;
  for (size_t i = firstLegReaching(from); i < pts_.size(); ++i) {
    if (cum_[i - 1] > to) break;
    const Vec2 a = pts_[i - 1], ab = pts_[i] - a;
    const float leg = cum_[i] - cum_[i - 1];
    const float t = std::clamp(dot2(p - a, ab) / (leg * leg), 0.f, 1.f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

float Route::turnAngle(size_t i) const {
  if (i == 0 || i + 1 >= pts_.size()) return 0.f;
  const Vec2 d1 = glm::normalize(pts_[i] - pts_[i - 1]), d2 = glm::normalize(pts_[i + 1] - pts_[i]);
  return glm::degrees(std::acos(std::clamp(dot2(d1, d2), -1.f, 1.f)));
}

std::vector<Vec2> widenCorners(const std::vector<Vec2>& c, float offset) {
  std::vector<Vec2> out = c;
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    const Vec2 in = c[i] - c[i - 1], outLeg = c[i + 1] - c[i];
    const float l1 = glm::length(in), l2 = glm::length(outLeg);
    if (l1 < 1e-3f || l2 < 1e-3f) continue;
    const Vec2 inside = outLeg / l2 - in / l1;  // points into the turn
    if (glm::length(inside) < 1e-3f) continue;
    out[i] = c[i] - glm::normalize(inside) * std::min(offset, 0.5f * std::min(l1, l2));
  }
  return out;
}

std::optional<std::vector<Vec2>> laneTurnRoute(Vec2 bus, Vec2 busFwd, Vec2 stop, Vec2 stopFwd, float radius,
                                                float minRadius) {
  const Vec2 d1 = glm::normalize(busFwd), d2 = glm::normalize(stopFwd);
  const auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
  const float k = cross(d1, d2);
  if (std::fabs(k) < 0.5f || dot2(d1, d2) < -0.2f) return std::nullopt;  // no single turn of 30..100 degrees
  const Vec2 w = stop - bus;
  const float t = cross(w, d2) / k;   // along the bus's line to the meeting point
  const float u = cross(w, d1) / k;   // along the stop's line from the stop back... (negative: before it)
  if (t <= 0.f || u >= 0.f) return std::nullopt;
  const Vec2 meet = bus + d1 * t;
  const float theta = std::acos(std::clamp(dot2(d1, d2), -1.f, 1.f));
  float r = radius, tangent = r * std::tan(theta * 0.5f);
  if (tangent > t - 0.5f) {  // already near the turn: a tighter arc from here
    tangent = std::max(0.5f, t - 0.5f);
    r = tangent / std::tan(theta * 0.5f);
  }
  if (r < minRadius || tangent > -u - 2.f) return std::nullopt;
  const Vec2 a = meet - d1 * tangent, b = meet + d2 * tangent;
  const bool right = k < 0.f;
  const Vec2 n = right ? rightOf(d1) : -rightOf(d1);
  const Vec2 c = a + n * r;
  const float a0 = std::atan2(a.y - c.y, a.x - c.x);
  const float sweep = right ? -theta : theta;
  std::vector<Vec2> pts{bus, a};
  constexpr int kArc = 10;
  for (int i = 1; i < kArc; ++i) {
    const float ang = a0 + sweep * float(i) / kArc;
    pts.push_back(c + Vec2{std::cos(ang), std::sin(ang)} * r);
  }
  pts.push_back(b);
  pts.push_back(stop);
  return pts;
}

float targetSpeed(const Route& route, float along, std::optional<float> stopAt, const DriverTuning& t) {
  float v = t.cruiseSpeed;
  const auto& pts = route.points();
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    const float d = route.vertexAlong(i) - along;
    if (d < -4.f) continue;  // passed, with a little margin while still turning
    const float angle = route.turnAngle(i);
    if (angle < 1.f) continue;
    // A sharp corner by its angle; an arc by its curvature (turn over the
    // length it is spread across).
    float vc = t.cruiseSpeed;
    if (angle >= 15.f) vc = t.cruiseSpeed - (t.cruiseSpeed - t.cornerSpeed) * std::min(1.f, angle / 90.f);
    const float spread = 0.5f * (route.vertexAlong(i + 1) - route.vertexAlong(i - 1));
    const float curvature = glm::radians(angle) / std::max(0.5f, spread);
    vc = std::min(vc, std::sqrt(t.lateralAccel / curvature));
    v = std::min(v, std::sqrt(vc * vc + 2.f * t.comfortDecel * std::max(0.f, d)));
  }
  if (stopAt) {
    const float d = *stopAt - along;
    // Creep the last metres rather than stall short of the mark.
    const float stopV = d <= 0.3f ? 0.f : std::max(0.8f, std::sqrt(2.f * t.comfortDecel * d));
    v = std::min(v, stopV);
  }
  return v;
}

float steerTowards(const Route& route, const BusState& bus, const DriverTuning& t) {
  if (route.empty()) return 0.f;
  const Vec2 fwd = bus.forward, right = rightOf(fwd);
  const Vec2 rear = bus.position - fwd * t.rearAxle;
  const float speed = std::fabs(bus.speed);
  const float look = std::clamp(t.minLookahead + t.lookaheadTime * speed, t.minLookahead, t.maxLookahead);
  const RouteProjection here = route.project(rear);
  const Vec2 aim = route.at(here.along + look);
  const Vec2 d = aim - rear;
  const float lateral = dot2(d, right), ahead = dot2(d, fwd);
  if (ahead <= 0.1f) return lateral >= 0.f ? 1.f : -1.f;  // the aim is behind: full lock towards it
  const float dist2 = std::max(1e-3f, lateral * lateral + ahead * ahead);
  const float curvature = 2.f * lateral / dist2;
  const float angle = glm::degrees(std::atan(t.wheelbase * curvature));
  const float limit = t.maxSteerDeg + (t.highSpeedSteerDeg - t.maxSteerDeg) *
                                          std::clamp(speed / std::max(0.1f, t.highSpeedSteerAt), 0.f, 1.f);
  return std::clamp(angle / std::max(1.f, limit), -1.f, 1.f);
}

Controls pedalsFor(float speed, float target) {
  Controls c;
  if (target <= 0.05f && std::fabs(speed) < kHandBrakeBelow) {
    c.handbrake = true;
    c.brake = 0.3f;
    return c;
  }
  const float err = target - speed;
  if (err > 0.f) {
    c.throttle = std::clamp(0.15f + 0.35f * err, 0.f, 1.f);
  } else if (err < -0.3f) {
    c.brake = std::clamp(0.15f + 0.5f * -err, 0.05f, 1.f);
    if (speed < 1.2f) c.brake = std::min(c.brake, 0.45f);
  }
  return c;
}

std::optional<float> firstContact(const Route& route, float fromAlong, float range, Vec2 p, float radius,
                                  float halfWidth) {
  const float reach = radius + halfWidth;
  const float end = std::min(route.length(), fromAlong + range);
  if (beyondSearch(route, fromAlong, end, p, reach)) return std::nullopt;
  // No sample of the search can come nearer than the legs it runs along.
  if (route.distanceBetween(p, fromAlong, end) > reach + kReachSlack) return std::nullopt;
  Route::Walker walk(route);
  for (float s = std::max(0.f, fromAlong); s <= end; s += kSample)
    if (glm::length(walk.at(s) - p) < reach) return s;
  return std::nullopt;
}

std::optional<float> firstContact(const Route& route, float fromAlong, float range, const GroundBox& box,
                                  float halfWidth) {
  if (auto span = contactSpan(route, fromAlong, range, box, halfWidth)) return span->first;
  return std::nullopt;
}

std::optional<std::pair<float, float>> contactSpan(const Route& route, float fromAlong, float range,
                                                   const GroundBox& box, float halfWidth) {
  const Vec2 ax = glm::normalize(box.axisX), az{-ax.y, ax.x};
  const float end = std::min(route.length(), fromAlong + range);
  // hypot(a, b) <= a + b: the cheap bound rules out the far boxes first.
  if (beyondSearch(route, fromAlong, end, box.center, box.half.x + box.half.y + 2.f * halfWidth)) return std::nullopt;
  const float reach = std::hypot(box.half.x + halfWidth, box.half.y + halfWidth);
  if (route.distanceBetween(box.center, fromAlong, end) > reach + kReachSlack) return std::nullopt;
  Route::Walker walk(route);
  const auto touches = [&](float s) {
    const Vec2 q = walk.at(s) - box.center;
    return std::fabs(dot2(q, ax)) < box.half.x + halfWidth && std::fabs(dot2(q, az)) < box.half.y + halfWidth;
  };
  float s = std::max(0.f, fromAlong);
  while (s <= end && !touches(s)) s += kSample;
  if (s > end) return std::nullopt;
  const float enter = s;
  while (s <= end && touches(s)) s += kSample;
  return std::make_pair(enter, std::min(s, end));
}

}  // namespace cb::autopilot
