#include "app/lib/AutopilotDriver.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/car/CarController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "app/lib/AutopilotZones.h"
#include "platform/core/ObjectTag.h"
#include "route/TrafficLight.h"

namespace cb {
namespace {

using autopilot::Controls;
using autopilot::Route;

constexpr float kBusHalfLength = 4.8f;   // units from the body's centre to its front
constexpr float kBusHalfWidth = 1.3f;    // units, with a little room
// Units from the body's centre to the tip of the front sensor (a trigger the
// signal zones see as the bus too).
constexpr float kBusReach = 5.8f;
constexpr float kApproach = 22.f;        // units of straight lane before a stop
constexpr float kBeyond = 15.f;          // units of route past a stop, for the steering to look at
constexpr float kCornerWidening = 3.f;   // units each navigation corner is pushed out of its turn
constexpr double kReplanEvery = 2.0;     // seconds of game time, on a route from the navigation mesh
constexpr float kRightTurnRadius = 10.f; // units: tight, the inner kerb is near
constexpr float kLeftTurnRadius = 12.f;  // units: across the junction to the far lane
constexpr float kMinTurnRadius = 7.f;    // units: tighter than the bus can turn at walking pace
// Units the rear axle's arc of a right turn keeps right of the new lane: the
// front overhang swings out of the turn, towards the oncoming lane's signal zone.
constexpr float kRightTurnInset = 1.5f;
constexpr double kStuckAfter = 6.0;      // seconds of game time without progress while wanting to move
constexpr double kReverseFor = 2.5;      // seconds of game time backing up when stuck
constexpr int kMaxRecoveries = 6;
constexpr float kPreview = 0.5f;         // seconds of travel the speed plan looks ahead
constexpr float kCarRadius = 2.6f;       // units around a traffic car's centre
constexpr float kClearingSpeed = 3.5f;   // units/s the bus reaches crossing a stop line (it may turn there)
constexpr float kClearMargin = 1.5f;     // seconds to spare leaving a signal zone before red

uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

/// Whether `g` belongs to the running engine's world (its top object is one of the world's).
bool inWorld(const GameObject& g) {
  const GameObject* top = &g;
  while (top->parent()) top = top->parent();
  for (const auto& r : Engine::get().roots())
    if (r.get() == top) return true;
  return false;
}

Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

/// The strips of road the navigation mesh is built on: the boxes under each
/// object that carries a navigation surface.
std::vector<autopilot::RoadStrip> roadStrips() {
  std::vector<autopilot::RoadStrip> out;
  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy() || !g.GetComponentByType("NavMeshSurface")) return;
    for (size_t i = 0; i < g.childCount(); ++i) {
      GameObject* road = g.child(i);
      auto* box = road->GetComponent<BoxCollider>();
      if (!box) continue;
      const Transform& t = road->transform();
      const Vec3 size = glm::abs(t.lossyScale() * box->size());
      const Vec2 c = ground(t.TransformPoint(box->center()));
      const bool alongX = size.x >= size.z;
      Vec2 axis = ground(alongX ? t.right() : t.forward());
      if (glm::length(axis) < 1e-4f) continue;
      axis = glm::normalize(axis);
      const float half = 0.5f * (alongX ? size.x : size.z);
      out.push_back({c - axis * half, c + axis * half, alongX ? size.z : size.x});
    }
  });
  return out;
}

/// The open stop: the active stop object of the running level (its minimap
/// marker is what the player follows).
GameObject* findOpenStop() {
  GameObject* found = nullptr;
  Engine::get().forEachObject([&](GameObject& g) {
    if (found || !g.activeInHierarchy()) return;
    const bool isStop = g.GetComponentByType("BusStop") != nullptr || g.GetComponentByType("EventBusStop") != nullptr ||
                        ((g.name == "PickUp" || g.name == "DropOff") && g.parent() &&
                         g.parent()->name.rfind("Level_", 0) == 0);
    if (isStop) found = &g;
  });
  return found;
}

}  // namespace

AutopilotDriver::AutopilotDriver(int redLightsToRun, const autopilot::DriverTuning& tuning)
    : redLightsToRun_(redLightsToRun), tuning_(tuning) {}

void AutopilotDriver::reset() {
  roads_ = autopilot::RoadGrid();
  roadsRead_ = false;
  route_ = Route();
  routeFor_ = {};
  plannedAt_ = -10.0;
  progressAt_ = Time::time();
  recoveries_ = 0;
  reverseUntil_ = -1.0;
  carSeen_.clear();
  amberGo_.clear();
  stop_.reset();
  stopLookedAt_ = -10.0;
  lights_.clear();
  lightsAt_ = -10.0;
  zones_.clear();
  redTarget_ = {};
  redCrossing_ = false;
}

void AutopilotDriver::held() {
  progressAt_ = Time::time();
  routeFor_ = {};
}

void AutopilotDriver::retry() {
  avoid_ = std::move(legs_);
  legs_.clear();
}

void AutopilotDriver::nextLevel() {
  avoid_.clear();
  legs_.clear();
}

void AutopilotDriver::startProgress() { progressAt_ = Time::time(); }

AutopilotDriver::Step AutopilotDriver::drive(CarController& car) {
  Rigidbody* rb = car.rigid();
  const Transform& tr = car.transform();
  const Vec2 pos = ground(tr.position());
  Vec2 fwd = ground(tr.forward());
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec2{0, 1};
  const float speed = glm::dot(rb->velocity(), tr.forward());
  const double now = Time::time();

  GameObject* stop = openStop();
  if (!stop) {
    Step hold;
    hold.controls.handbrake = true;
    return hold;
  }
  if (stop->id() != routeFor_ || route_.empty() || (!laneRoute_ && now - plannedAt_ > kReplanEvery) ||
      route_.project(pos).lateral > (laneRoute_ ? 3.f : 4.f))
    plan(pos, fwd, *stop);

  const float along = route_.project(pos).along;
  std::optional<float> stopAt = stopAlong_;
  const std::optional<float> traffic = trafficStop(along, pos, fwd);
  if (auto s = signalStop(along, speed, traffic)) stopAt = std::min(*stopAt, *s);
  if (traffic) stopAt = std::min(*stopAt, *traffic);
  // Plan from a little ahead of the bus: the pedals take time to bite.
  const float target = autopilot::targetSpeed(route_, along + std::max(0.f, speed) * kPreview, stopAt, tuning_);
  Controls c = autopilot::pedalsFor(speed, target);
  c.steer = autopilot::steerTowards(route_, {pos, fwd, speed}, tuning_);

  // Progress: a bus that wants to move but has not for a while is caught on
  // something (a kerb, a wall); it backs up with the wheel turned the other way.
  if (glm::length(pos - progressPos_) > 2.f || target < 1.f) {
    progressPos_ = pos;
    progressAt_ = now;
  }
  if (reverseUntil_ > now) {
    c = Controls{};
    c.brake = 0.8f;  // at a standstill the automatic gearbox takes reverse; the pedal then backs up
    c.steer = -autopilot::steerTowards(route_, {pos, fwd, speed}, tuning_);
  } else if (now - progressAt_ > kStuckAfter) {
    if (++recoveries_ > kMaxRecoveries) {
      Step caught;
      caught.stuck = fmt::format("stuck at ({:.0f}, {:.0f})", pos.x, pos.y);
      return caught;
    }
    spdlog::info("autopilot: stuck at ({:.1f}, {:.1f}), backing up", pos.x, pos.y);
    reverseUntil_ = now + kReverseFor;
    progressAt_ = now + kReverseFor;
    routeFor_ = {};
  }
  if (now - lastTrace_ >= 1.0) {
    lastTrace_ = now;
    spdlog::debug("autopilot: at ({:.1f}, {:.1f}) speed {:.2f} target {:.2f} along {:.1f}/{:.1f} stop {:.1f} "
                  "steer {:.2f} pedal {:.2f}{}",
                  pos.x, pos.y, speed, target, along, route_.length(), *stopAt, c.steer, c.throttle - c.brake,
                  c.handbrake ? " hand brake" : "");
  }
  return Step{c, std::nullopt};
}

void AutopilotDriver::plan(const Vec2& bus, const Vec2& fwd, GameObject& stop) {
  const Vec2 stopPos = ground(stop.transform().position());
  Vec2 stopFwd = ground(stop.transform().forward());
  stopFwd = glm::length(stopFwd) > 1e-4f ? glm::normalize(stopFwd) : Vec2{0, 1};
  const Vec2 stopRight{stopFwd.y, -stopFwd.x};
  const Vec2 approach = stopPos - stopFwd * kApproach;
  const Vec2 rel = bus - stopPos;
  const float along = glm::dot(rel, stopFwd), lateral = glm::dot(rel, stopRight);

  routeFor_ = stop.id();
  plannedAt_ = Time::time();
  if (!roadsRead_) {
    roadsRead_ = true;
    roads_ = autopilot::RoadGrid(roadStrips());
  }
  autopilot::LaneTurns turns;
  turns.rightRadius = kRightTurnRadius;
  turns.leftRadius = kLeftTurnRadius;
  turns.minRadius = kMinTurnRadius;
  turns.rightInset = kRightTurnInset;
  if (auto lanes = roads_.plan(bus, fwd, stopPos, stopFwd, kBeyond, turns, avoid_)) {
    // Along the lanes, junction to junction: the way the city's roads are driven.
    route_ = Route(lanes->points);
    stopAlong_ = lanes->stopAlong;
    laneRoute_ = true;
    for (size_t k = 1; k < lanes->junctions.size(); ++k) legs_.insert({lanes->junctions[k - 1], lanes->junctions[k]});
    return;
  }

  std::vector<Vec2> pts;
  laneRoute_ = true;
  const bool right = fwd.x * stopFwd.y - fwd.y * stopFwd.x < 0.f;
  if (along < 2.f && std::fabs(lateral) < 3.5f && glm::dot(fwd, stopFwd) > 0.8f) {
    pts = {bus};  // already in the stop's lane, heading its way
  } else if (auto turn = autopilot::laneTurnRoute(
                 bus, fwd, right ? stopPos + stopRight * kRightTurnInset : stopPos, stopFwd,
                 right ? kRightTurnRadius : kLeftTurnRadius, kMinTurnRadius)) {
    pts = std::move(*turn);  // one turn from this road into the stop's: keep to the lanes
    pts.pop_back();
  } else {
    laneRoute_ = false;
    NavMeshPath path;
    const Vec3 from{bus.x, 0.f, bus.y}, to{approach.x, 0.f, approach.y};
    if (NavMesh::CalculatePath(from, to, NavMeshAreas::AllAreas, path) && path.corners.size() >= 2) {
      std::vector<Vec2> corners;
      for (const Vec3& c : path.corners) corners.push_back(ground(c));
      pts = autopilot::widenCorners(corners, kCornerWidening);
      pts.front() = bus;
    } else {
      pts = {bus, approach};  // no navigation mesh: straight for the stop's lane
    }
  }
  pts.push_back(stopPos);
  pts.push_back(stopPos + stopFwd * kBeyond);
  route_ = Route(pts);
  stopAlong_ = route_.length() - kBeyond;
}

std::optional<float> AutopilotDriver::signalStop(float along, float speed, std::optional<float> trafficAt) {
  std::optional<float> best;
  const double now = Time::time();
  if (now - lightsAt_ > 2.0 || now < lightsAt_) {
    lightsAt_ = now;
    lights_.clear();
    // The scene's signal heads, the first on each object, in the order a
    // walk of the world meets them.
    Engine& engine = Engine::get();
    const size_t roots = engine.roots().size();
    std::vector<std::pair<std::vector<size_t>, TrafficLight*>> found;
    for (Component* c : engine.componentsOfType<TrafficLight>()) {
      GameObject& g = c->gameObject();
      auto* light = static_cast<TrafficLight*>(c);
      if (g.GetComponent<TrafficLight>() != light) continue;
      std::vector<size_t> at = worldOrderKey(g);
      if (at.front() < roots) found.emplace_back(std::move(at), light);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : found) lights_.emplace_back(f.second);
  }
  for (const Ref<TrafficLight>& lr : lights_) {
    TrafficLight* light = lr.get();
    if (!light || !light->isActiveAndEnabled()) continue;
    const uint64_t k = key(light->id());
    for (const auto& zr : light->redZones) {
      const auto box = zones_.of(zr.get());
      if (!box) continue;
      const auto span = autopilot::contactSpan(route_, along, 80.f, *box, kBusHalfWidth);
      if (!span) continue;
      // Where the body's centre is when its front meets the zone: once the
      // front is in, the bus goes on; short of it, it stops (and stays if it
      // rolled past its mark).
      const float frontTouch = span->first + kBusHalfWidth - kBusReach;
      const bool committed = along > frontTouch + 0.3f;
      // Where the centre is once the rear has left the zone: a bus still in
      // it when the light turns red is charged.
      const float clearAt = span->second + kBusHalfLength + 0.5f;
      const float stopAt = std::max(frontTouch - 1.5f, std::min(along, frontTouch));
      const TrafficLight::Phase phase = light->phase();
      if (redLightsToRun_ > redRun_ && (!redTarget_ || redTarget_ == light->id())) {
        // The penalty path: wait at this signal for red, then cross it.
        redTarget_ = light->id();
        if (phase == TrafficLight::Phase::Red && (redCrossing_ || !committed)) {
          redCrossing_ = true;
          continue;
        }
        if (!redCrossing_ && !committed) best = std::min(best.value_or(stopAt), stopAt);
        continue;
      }
      if (committed) continue;
      if (phase == TrafficLight::Phase::Green) {
        // Go in only when the bus will be out again before red, and the road
        // beyond has room for it: never wait with the body in the zone.
        const float vEst = std::max(1.5f, 0.5f * (std::max(0.f, speed) + kClearingSpeed));
        const float clearTime = (clearAt - along) / vEst + kClearMargin;
        const bool inTime = light->timeToChange() + light->amberTime >= clearTime;
        const bool room = !trafficAt || *trafficAt >= clearAt;
        if (inTime && room) continue;
        best = std::min(best.value_or(stopAt), stopAt);
        continue;
      }
      if (phase == TrafficLight::Phase::Amber) {
        if (auto it = amberGo_.find(k); it != amberGo_.end() && it->second > now) continue;
        const float room = std::max(0.1f, stopAt - along);
        if (speed * speed / (2.f * room) > tuning_.hardDecel) {
          amberGo_[k] = now + 8.0;  // too late to stop: go on through the amber
          continue;
        }
      }
      best = std::min(best.value_or(stopAt), stopAt);
    }
  }
  // The deliberate crossing is over once the signal is behind the bus.
  if (redCrossing_) {
    bool ahead = false;
    if (auto* light = dynamic_cast<TrafficLight*>(Object::resolve(redTarget_)))
      for (const auto& zr : light->redZones)
        if (auto box = zones_.of(zr.get()))
          if (autopilot::firstContact(route_, along - kBusHalfLength - 2.f, 80.f, *box, kBusHalfWidth)) ahead = true;
    if (!ahead) {
      ++redRun_;
      redCrossing_ = false;
      redTarget_ = {};
    }
  }
  return best;
}

std::optional<float> AutopilotDriver::trafficStop(float along, Vec2 bus, Vec2 fwd) {
  std::optional<float> best;
  const float dt = std::max(1e-3f, Time::deltaTime());
  // The traffic in the world (the order does not matter: the nearest stop wins).
  static const std::string kTrafficCar = "TrafficCar";
  ObjectTag::collect(kTrafficCar, tagged_);
  carNow_.clear();
  for (GameObject* car : tagged_) {
    if (!car->activeInHierarchy() || !inWorld(*car)) continue;
    const Vec2 p = ground(car->transform().position());
    const uint64_t k = key(car->id());
    Vec2 v{0, 0};
    if (auto it = std::lower_bound(carSeen_.begin(), carSeen_.end(), k,
                                   [](const std::pair<uint64_t, Vec2>& e, uint64_t v) { return e.first < v; });
        it != carSeen_.end() && it->first == k)
      v = (p - it->second) / dt;
    carNow_.emplace_back(k, p);
    if (glm::length(v) > 30.f) v = {0, 0};  // teleported (a loop restarting), not moving
    // A car behind the bus's front is no obstacle, wherever its speed would
    // carry it: a car following the bus is not ahead of it.
    if (glm::dot(p - bus, fwd) < kBusHalfLength) continue;
    for (float t : {0.f, 1.f, 2.f}) {
      if (t > 0.f && glm::length(v) < 0.5f) break;
      const auto contact = autopilot::firstContact(route_, along + 1.f, 45.f, p + v * t, kCarRadius, kBusHalfWidth);
      if (!contact) continue;
      const float gap = t == 0.f ? 2.5f : 1.0f;
      const float stopAt = std::max(along, *contact - kBusHalfLength - gap);
      best = std::min(best.value_or(stopAt), stopAt);
    }
  }
  std::sort(carNow_.begin(), carNow_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  carSeen_.swap(carNow_);
  return best;
}

GameObject* AutopilotDriver::openStop() {
  GameObject* g = stop_.get();
  const double now = Time::time();
  if ((!g || !g->activeInHierarchy()) && (now - stopLookedAt_ > 0.25 || now < stopLookedAt_)) {
    stopLookedAt_ = now;
    stop_ = findOpenStop();
    g = stop_.get();
  }
  return g && g->activeInHierarchy() ? g : nullptr;
}

}  // namespace cb
