#include "app/lib/AutopilotParking.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/car/CarController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameManager.h"

namespace cb {
namespace {
using autopilot::Controls;
Vec2 ground(const Vec3& v) { return {v.x, v.z}; }
/// Metres from the last marker at which the bus counts as standing on it.
constexpr float kArrived = 0.6f;
}  // namespace

void ParkingDriver::reset() {
  legs_.clear();
  leg_ = 0;
  read_ = false;
}

bool ParkingDriver::read() {
  read_ = true;
  const int level = GameManager::Instance().PLevel;
  GameObject* path = GameObject::Find("Levels/Level_" + std::to_string(level) + "/Path");
  if (!path || path->childCount() < 2) {
    spdlog::warn("autopilot: parking level {} has no path to follow", level);
    return false;
  }
  // Consecutive markers of one direction make one leg; a change of direction
  // starts the next leg at the marker where it changes.
  std::vector<Vec2> pts;
  bool reverse = path->child(1)->name[0] == 'R';
  pts.push_back(ground(path->child(0)->transform().position()));
  for (size_t i = 1; i < path->childCount(); ++i) {
    GameObject* m = path->child(i);
    const bool r = m->name[0] == 'R';
    const Vec2 p = ground(m->transform().position());
    if (r != reverse && pts.size() >= 2) {
      legs_.push_back({autopilot::Route(pts), reverse});
      pts = {pts.back()};
      reverse = r;
    }
    pts.push_back(p);
  }
  legs_.push_back({autopilot::Route(pts), reverse});
  return true;
}

Controls ParkingDriver::drive(CarController& car) {
  if (!read_ && !read()) return Controls{};
  if (legs_.empty()) return Controls{};
  const Transform& tr = car.transform();
  Rigidbody* rb = car.rigid();
  autopilot::BusState bus;
  bus.position = ground(tr.position());
  Vec2 fwd = ground(tr.forward());
  bus.forward = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec2{0, 1};
  bus.speed = rb ? glm::dot(rb->velocity(), tr.forward()) : 0.f;

  Leg& leg = legs_[leg_];
  const float along = leg.route.project(bus.position).along;
  const float left = leg.route.length() - along;
  const bool last = leg_ + 1 == legs_.size();
  if (left < kArrived && !last && std::fabs(bus.speed) < 0.2f) {
    ++leg_;
    return drive(car);
  }
  // Slow down to stand on the leg's end.
  const float target = left < kArrived ? 0.f : std::min(kSpeed, std::sqrt(2.f * 0.6f * std::max(0.f, left - 0.3f)));
  Controls c;
  if (!leg.reverse) {
    c = autopilot::pedalsFor(bus.speed, target);
    c.steer = autopilot::steerTowards(leg.route, bus, tuning_);
  } else {
    // Backing up: seen from the back of the bus, the route runs ahead of it
    // and the wheel turns the other way.
    autopilot::BusState back = bus;
    back.forward = -bus.forward;
    back.speed = -bus.speed;
    autopilot::DriverTuning t = tuning_;
    t.rearAxle = -tuning_.rearAxle;
    c.steer = -autopilot::steerTowards(leg.route, back, t);
    const float backing = -bus.speed;
    if (target <= 0.05f && std::fabs(bus.speed) < 0.3f) {
      c.handbrake = true;
    } else if (backing < target) {
      c.brake = std::clamp(0.3f + 0.3f * (target - backing), 0.f, 0.8f);  // the brake pedal backs up
    } else if (backing > target + 0.3f) {
      c.throttle = 0.3f;
    }
  }
  return c;
}

}  // namespace cb
