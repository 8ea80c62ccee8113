#include "app/lib/Autopilot.h"

#include "app/lib/AutopilotRun.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "route/TrafficLight.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {
namespace {

using autopilot::Controls;
using autopilot::GroundBox;
using autopilot::Route;

// What the driver looks at and presses on the career scene's screen.
namespace hud {
constexpr const char* Instructions = "HUD/Instructions";
constexpr const char* InstructionOk = "HUD/Instructions/Box/Ok";
constexpr const char* Controls = "HUD/Controls";
constexpr const char* EngineButton = "HUD/Controls/EngineButton";
constexpr const char* EngineWaiting = "HUD/Controls/EngineButton/EngineOnOff/Waiting";
constexpr const char* EngineStarting = "HUD/Controls/EngineButton/EngineOnOff/Starting";
constexpr const char* DriveGear = "HUD/Controls/ForwardGearBtn";
constexpr const char* LevelComplete = "HUD/LevelComplete";
constexpr const char* Next = "HUD/LevelComplete/Box/Next";
constexpr const char* CompleteCoins = "HUD/LevelComplete/Box/Coins";
constexpr const char* LevelFailed = "HUD/LevelFailed";
constexpr const char* Restart = "HUD/LevelFailed/Box/Restart";
constexpr const char* GameComplete = "HUD/GameComplete";
constexpr const char* GameCompleteCoins = "HUD/GameComplete/Box/Coins";
constexpr const char* Deduction = "HUD/Deduction";
constexpr const char* Loading = "HUD/Loading";
}  // namespace hud

constexpr float kBusHalfLength = 4.8f;   // units from the body's centre to its front
constexpr float kBusHalfWidth = 1.3f;    // units, with a little room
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
constexpr double kResultPause = 1.5;     // real seconds the driver looks at a result panel
constexpr double kPressCooldown = 0.6;   // real seconds between two presses
constexpr double kStuckAfter = 6.0;      // seconds of game time without progress while wanting to move
constexpr double kReverseFor = 2.5;      // seconds of game time backing up when stuck
constexpr int kMaxRecoveries = 6;
constexpr float kPreview = 0.5f;         // seconds of travel the speed plan looks ahead
constexpr float kCarRadius = 2.6f;       // units around a traffic car's centre

uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

bool shown(const char* path) { return GameObject::Find(path) != nullptr; }

std::optional<int> number(const char* path) {
  GameObject* g = GameObject::Find(path);
  Text* t = g ? g->GetComponent<Text>() : nullptr;
  if (!t) return std::nullopt;
  const std::string& s = t->text;
  const auto start = s.find_first_of("-0123456789");
  if (start == std::string::npos) return std::nullopt;
  int v = 0;
  const auto [p, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

bool isDescendant(const GameObject* g, const GameObject* of) {
  for (; g; g = g->parent())
    if (g == of) return true;
  return false;
}

/// The open stop: the active stop object of the running level (its minimap
/// marker is what the player follows).
GameObject* findOpenStop() {
  GameObject* found = nullptr;
  Engine::get().forEachObject([&](GameObject& g) {
    if (found || !g.activeInHierarchy()) return;
    const bool isStop = g.GetComponentByType("BusStop") != nullptr ||
                        ((g.name == "PickUp" || g.name == "DropOff") && g.parent() &&
                         g.parent()->name.rfind("Level_", 0) == 0);
    if (isStop) found = &g;
  });
  return found;
}

std::optional<GroundBox> groundBoxOf(GameObject* zone) {
  auto* bc = zone ? zone->GetComponent<BoxCollider>() : nullptr;
  if (!bc) return std::nullopt;
  const Transform& t = zone->transform();
  const Vec3 c = t.TransformPoint(bc->center), s = t.lossyScale() * bc->size, r = t.right();
  const Vec2 ax = ground(r);
  if (glm::length(ax) < 1e-4f) return std::nullopt;
  return GroundBox{ground(c), glm::normalize(ax), {std::fabs(s.x) * 0.5f, std::fabs(s.z) * 0.5f}};
}

}  // namespace

Autopilot::Autopilot(AutopilotConfig cfg, std::ostream* out) : cfg_(cfg), out_(out) {
  level_ = cfg_.firstLevel;
}

Autopilot::~Autopilot() {
  Input::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
  Input::setAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
  Input::setKey(KeyCode::Space, false);
}

const char* Autopilot::phaseName() const {
  switch (phase_) {
    case Phase::WaitLevel: return "waiting for the level";
    case Phase::Instruction: return "reading the instruction";
    case Phase::Engine: return "starting the engine";
    case Phase::Gear: return "selecting drive";
    case Phase::Drive: return "driving";
    case Phase::Held: return "held at a stop";
    case Phase::Result: return "at the result panel";
    case Phase::Leaving: return "leaving the level";
    case Phase::Done: return "done";
  }
  return "?";
}

bool Autopilot::succeeded() const {
  int done = 0;
  for (const auto& r : results_)
    if (r.completed) ++done;
  return done == cfg_.lastLevel - cfg_.firstLevel + 1;
}

std::string Autopilot::formatResult(const LevelResult& r) {
  return fmt::format("level {:2}  {:9}  {:7.1f} s  penalties {}  reward {:5}  coins {:6}{}", r.level,
                     r.completed ? "completed" : "failed", r.seconds, r.penalties, r.rewardPaid, r.coins,
                     r.note.empty() ? "" : "  (" + r.note + ")");
}

std::string Autopilot::summary() const {
  int completed = 0, penalties = 0, paid = 0;
  double seconds = 0;
  for (const auto& r : results_) {
    completed += r.completed ? 1 : 0;
    penalties += r.penalties;
    paid += r.rewardPaid;
    seconds += r.seconds;
  }
  const int wanted = cfg_.lastLevel - cfg_.firstLevel + 1;
  return fmt::format("autopilot: {} of {} levels completed ({} attempts), {} penalties, {} coins earned, "
                     "balance {}, {:.1f} s simulated",
                     completed, wanted, results_.size(), penalties, paid, Prefs::GetInt(keys::Coins), seconds);
}

void Autopilot::sceneLoaded() {
  if (phase_ == Phase::Done) return;
  menuLeft_ = false;
  releaseDriving();
  phase_ = Phase::WaitLevel;
  sceneStart_ = Engine::get().clock().unscaledTime;
  resultAt_ = -1.0;
  deductionShown_ = false;
  penalties_ = 0;
  coinsBefore_ = Prefs::GetInt(keys::Coins);
  gearPressed_ = false;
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
  redTarget_ = {};
  redCrossing_ = false;
}

bool Autopilot::press(const std::string& path) {
  const double now = Engine::get().clock().unscaledTime;
  if (pointerDown_ || now - lastPress_ < kPressCooldown) return false;
  GameObject* g = GameObject::Find(path);
  auto* button = g ? g->GetComponent<Button>() : nullptr;
  auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
  if (!button || !rt || !button->IsInteractable()) return false;
  const Rect r = rt->screenRect();
  if (r.width < 4.f || r.height < 4.f) return false;  // not laid out yet, or still opening
  const Vec2 at = r.center();
  // Only what a finger there would really touch: nothing may cover the button.
  if (auto* ui = Engine::get().system<UiSystem>()) {
    if (!isDescendant(ui->raycast(at), g)) return false;
  }
  Input::setPointer(at, true);
  pointerDown_ = true;
  pointerAt_ = at;
  lastPress_ = now;
  return true;
}

void Autopilot::setControls(const Controls& c) {
  Input::setAxisOverride("Horizontal", c.steer);
  Input::setAxisOverride("Vertical", c.throttle - c.brake);
  Input::setKey(KeyCode::Space, c.handbrake);
}

void Autopilot::releaseDriving() { setControls(Controls{}); }

void Autopilot::finish(const std::string& why) {
  if (phase_ == Phase::Done) return;
  releaseDriving();
  Input::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
  Input::setAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
  phase_ = Phase::Done;
  if (!why.empty() && out_) *out_ << "autopilot: " << why << "\n";
  if (out_) {
    *out_ << summary() << "\n";
    out_->flush();
  }
  if (cfg_.quitWhenDone) Application::Quit();
}

void Autopilot::recordResult(bool completed, const std::string& note) {
  LevelResult r;
  r.level = level_;
  r.completed = completed;
  r.seconds = Engine::get().clock().unscaledTime - sceneStart_;
  r.penalties = penalties_;
  const int saved = Prefs::GetInt(keys::Coins);
  std::optional<int> onPanel = number(hud::CompleteCoins);
  if (!onPanel) onPanel = number(hud::GameCompleteCoins);
  r.coins = completed && onPanel ? *onPanel : saved;
  r.rewardPaid = completed ? r.coins - coinsBefore_ : 0;
  r.note = note;
  results_.push_back(r);
  if (out_) {
    *out_ << formatResult(r) << "\n";
    out_->flush();
  }
}

void Autopilot::endFrame() {
  Engine& engine = Engine::get();
  if (pointerDown_) {  // the press of last frame ends now, over the same point: a click
    Input::setPointer(pointerAt_, false);
    pointerDown_ = false;
  }
  if (phase_ == Phase::Done) return;
  if (engine.scenes().activeName() == scenes::Menu && !menuLeft_) {
    // The menu has no level list to press yet: choose the level as its
    // level list does and load the career scene.
    menuLeft_ = true;
    selectCareerLevel(level_);
    SceneManager::LoadScene(scenes::Career);
    return;
  }
  if (engine.scenes().activeName() != scenes::Career || phase_ == Phase::Leaving) return;
  observeLevel();
}

void Autopilot::observeLevel() {
  const double now = Engine::get().clock().unscaledTime;

  // Deductions: each time the penalty notice comes up.
  const bool deduction = shown(hud::Deduction);
  if (deduction && !deductionShown_) ++penalties_;
  deductionShown_ = deduction;

  // A result ends the attempt, whatever the driver was doing.
  const bool complete = shown(hud::LevelComplete) || shown(hud::GameComplete);
  const bool failed = !complete && shown(hud::LevelFailed);
  if ((complete || failed) && phase_ != Phase::Result) {
    releaseDriving();
    recordResult(complete, failed ? "the level failed" : "");
    phase_ = Phase::Result;
    resultAt_ = now;
    return;
  }
  if (phase_ == Phase::Result) {
    if (now - resultAt_ < kResultPause) return;
    const LevelResult& last = results_.back();
    if (last.completed) {
      if (level_ >= cfg_.lastLevel || shown(hud::GameComplete)) return finish("");
      if (press(hud::Next)) {
        ++level_;
        attempt_ = 1;
        phase_ = Phase::Leaving;
      }
    } else {
      if (attempt_ >= cfg_.attemptsPerLevel) return finish(fmt::format("level {} failed {} times", level_, attempt_));
      if (press(hud::Restart)) {
        ++attempt_;
        phase_ = Phase::Leaving;
      }
    }
    if (phase_ == Phase::Result && now - resultAt_ > 30.0)
      finish("the result panel offers no button to press");
    return;
  }

  if (now - sceneStart_ > cfg_.attemptLimit) {
    recordResult(false, fmt::format("gave up after {:.0f} s while {}", cfg_.attemptLimit, phaseName()));
    return finish("");
  }

  // The instruction can come up whenever the level starts (game time stops
  // under it): read it and close it.
  if (shown(hud::Instructions)) {
    if (phase_ == Phase::WaitLevel) phase_ = Phase::Instruction;
    press(hud::InstructionOk);
    return;
  }
  switch (phase_) {
    case Phase::WaitLevel:
    case Phase::Instruction:
      // The driving controls show under the loading panel too, until the
      // level is laid out; they count once the loading panel is gone.
      if (shown(hud::Controls) && !shown(hud::Loading)) phase_ = Phase::Engine;
      break;
    case Phase::Engine: {
      if (!shown(hud::Controls)) {  // laid out again: wait for the controls
        phase_ = Phase::WaitLevel;
        break;
      }
      CarController* car = CarSettings::activePlayerVehicle();
      const bool hasButton = shown(hud::EngineButton);
      const bool running = hasButton ? !shown(hud::EngineWaiting) && !shown(hud::EngineStarting)
                                     : (car && car->engineRunning);
      if (running) {
        phase_ = Phase::Gear;
      } else if (hasButton && shown(hud::EngineWaiting)) {
        press(hud::EngineButton);
      }
      break;
    }
    case Phase::Gear:
      if (!shown(hud::DriveGear) || gearPressed_) {
        phase_ = Phase::Drive;
        progressAt_ = Time::time();
      } else if (press(hud::DriveGear)) {
        gearPressed_ = true;
      }
      break;
    case Phase::Drive:
    case Phase::Held: {
      CarController* car = CarSettings::activePlayerVehicle();
      Rigidbody* rb = car ? car->rigid() : nullptr;
      const bool held = !shown(hud::Controls) || !rb || rb->isKinematic();
      if (held) {
        if (phase_ != Phase::Held) releaseDriving();
        phase_ = Phase::Held;
        progressAt_ = Time::time();
        routeFor_ = {};  // the next stop needs a new route
      } else {
        phase_ = Phase::Drive;
        drive(*car);
      }
      break;
    }
    case Phase::Result:
    case Phase::Leaving:
    case Phase::Done:
      break;
  }
}

void Autopilot::plan(const Vec2& bus, const Vec2& fwd, GameObject& stop) {
  const Vec2 stopPos = ground(stop.transform().position());
  Vec2 stopFwd = ground(stop.transform().forward());
  stopFwd = glm::length(stopFwd) > 1e-4f ? glm::normalize(stopFwd) : Vec2{0, 1};
  const Vec2 stopRight{stopFwd.y, -stopFwd.x};
  const Vec2 approach = stopPos - stopFwd * kApproach;
  const Vec2 rel = bus - stopPos;
  const float along = glm::dot(rel, stopFwd), lateral = glm::dot(rel, stopRight);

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
  routeFor_ = stop.id();
  plannedAt_ = Time::time();
}

std::optional<float> Autopilot::signalStop(float along, float speed) {
  std::optional<float> best;
  const double now = Time::time();
  if (now - lightsAt_ > 2.0 || now < lightsAt_) {
    lightsAt_ = now;
    lights_.clear();
    Engine::get().forEachObject([&](GameObject& g) {
      if (auto* light = g.GetComponent<TrafficLight>()) lights_.emplace_back(light);
    });
  }
  for (const Ref<TrafficLight>& lr : lights_) {
    TrafficLight* light = lr.get();
    if (!light || !light->isActiveAndEnabled()) continue;
    const uint64_t k = key(light->id());
    for (const auto& zr : light->redZones) {
      const auto box = groundBoxOf(zr.get());
      if (!box) continue;
      const auto contact = autopilot::firstContact(route_, along, 80.f, *box, kBusHalfWidth);
      if (!contact) continue;
      // Where the body's centre is when its front meets the zone: once the
      // front is in, the bus goes on; short of it, it stops (and stays if it
      // rolled past its mark).
      const float frontTouch = *contact + kBusHalfWidth - kBusHalfLength;
      const bool committed = along > frontTouch + 0.3f;
      const float stopAt = std::max(frontTouch - 1.5f, std::min(along, frontTouch));
      const TrafficLight::Phase phase = light->phase();
      if (cfg_.redLightsToRun > redRun_ && (!redTarget_ || redTarget_ == light->id())) {
        // The penalty path: wait at this signal for red, then cross it.
        redTarget_ = light->id();
        if (phase == TrafficLight::Phase::Red && (redCrossing_ || !committed)) {
          redCrossing_ = true;
          continue;
        }
        if (!redCrossing_ && !committed) best = std::min(best.value_or(stopAt), stopAt);
        continue;
      }
      if (phase == TrafficLight::Phase::Green || committed) continue;
      if (phase == TrafficLight::Phase::Amber) {
        if (auto it = amberGo_.find(k); it != amberGo_.end() && it->second > now) continue;
        const float room = std::max(0.1f, stopAt - along);
        if (speed * speed / (2.f * room) > cfg_.tuning.hardDecel) {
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
        if (auto box = groundBoxOf(zr.get()))
          if (autopilot::firstContact(route_, along - kBusHalfLength - 2.f, 80.f, *box, kBusHalfWidth)) ahead = true;
    if (!ahead) {
      ++redRun_;
      redCrossing_ = false;
      redTarget_ = {};
    }
  }
  return best;
}

std::optional<float> Autopilot::trafficStop(float along) {
  std::optional<float> best;
  const float dt = std::max(1e-3f, Time::deltaTime());
  std::map<uint64_t, Vec2> seen;
  for (GameObject* car : GameObject::FindGameObjectsWithTag("TrafficCar")) {
    const Vec2 p = ground(car->transform().position());
    const uint64_t k = key(car->id());
    Vec2 v{0, 0};
    if (auto it = carSeen_.find(k); it != carSeen_.end()) v = (p - it->second) / dt;
    seen[k] = p;
    if (glm::length(v) > 30.f) v = {0, 0};  // teleported (a loop restarting), not moving
    for (float t : {0.f, 1.f, 2.f}) {
      if (t > 0.f && glm::length(v) < 0.5f) break;
      const auto contact = autopilot::firstContact(route_, along + 1.f, 45.f, p + v * t, kCarRadius, kBusHalfWidth);
      if (!contact) continue;
      const float gap = t == 0.f ? 2.5f : 1.0f;
      const float stopAt = std::max(along, *contact - kBusHalfLength - gap);
      best = std::min(best.value_or(stopAt), stopAt);
    }
  }
  carSeen_ = std::move(seen);
  return best;
}

GameObject* Autopilot::openStop() {
  GameObject* g = stop_.get();
  const double now = Time::time();
  if ((!g || !g->activeInHierarchy()) && (now - stopLookedAt_ > 0.25 || now < stopLookedAt_)) {
    stopLookedAt_ = now;
    stop_ = findOpenStop();
    g = stop_.get();
  }
  return g && g->activeInHierarchy() ? g : nullptr;
}

void Autopilot::drive(CarController& car) {
  Rigidbody* rb = car.rigid();
  const Transform& tr = car.transform();
  const Vec2 pos = ground(tr.position());
  Vec2 fwd = ground(tr.forward());
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec2{0, 1};
  const float speed = glm::dot(rb->velocity(), tr.forward());
  const double now = Time::time();

  GameObject* stop = openStop();
  if (!stop) {
    Controls hold;
    hold.handbrake = true;
    setControls(hold);
    return;
  }
  if (stop->id() != routeFor_ || route_.empty() || (!laneRoute_ && now - plannedAt_ > kReplanEvery) ||
      route_.project(pos).lateral > (laneRoute_ ? 3.f : 4.f))
    plan(pos, fwd, *stop);

  const float along = route_.project(pos).along;
  std::optional<float> stopAt = stopAlong_;
  if (auto s = signalStop(along, speed)) stopAt = std::min(*stopAt, *s);
  if (auto s = trafficStop(along)) stopAt = std::min(*stopAt, *s);
  // Plan from a little ahead of the bus: the pedals take time to bite.
  const float target = autopilot::targetSpeed(route_, along + std::max(0.f, speed) * kPreview, stopAt, cfg_.tuning);
  Controls c = autopilot::pedalsFor(speed, target);
  c.steer = autopilot::steerTowards(route_, {pos, fwd, speed}, cfg_.tuning);

  // Progress: a bus that wants to move but has not for a while is caught on
  // something (a kerb, a wall); it backs up with the wheel turned the other way.
  if (glm::length(pos - progressPos_) > 2.f || target < 1.f) {
    progressPos_ = pos;
    progressAt_ = now;
  }
  if (reverseUntil_ > now) {
    c = Controls{};
    c.brake = 0.8f;  // at a standstill the automatic gearbox takes reverse; the pedal then backs up
    c.steer = -autopilot::steerTowards(route_, {pos, fwd, speed}, cfg_.tuning);
  } else if (now - progressAt_ > kStuckAfter) {
    if (++recoveries_ > kMaxRecoveries) {
      recordResult(false, fmt::format("stuck at ({:.0f}, {:.0f})", pos.x, pos.y));
      return finish("");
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
  setControls(c);
}

}  // namespace cb
