// Traffic cost: a flat city block with looping janta_cars, a few ai_cars and
// pedestrians, stepped at 60 frames per second. Prints, for each number of
// cars, the time to make them and the first frame after (the bodies
// entering the world), each the median of three fresh worlds; then, from
// the last of those worlds, the frame with its percentiles split into
// physics and game logic, and how the frame per car grows against the
// first row (plain, and over log2 of the count: both stay near 1 for costs
// that grow as N log N). Physics is the fixed step; the query sync is the
// physics sync the first look-ahead ray of a frame makes (the poses the cars
// took in the last frame, on the frames without a fixed step); logic is the
// rest. Last come the same figures as Markdown rows for
// the README with the machine, the date and the command, so the README is
// one run's output. Run: build/bench/bench_route [cars...]
// (default 10 100 1000 5000).
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Register.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "route/Traffic.h"

using namespace cb;
using WallClock = std::chrono::steady_clock;

namespace {

// Brackets the physics step: fixed-step hooks run by order, physics at -100.
struct StepTimer : System {
  int ord;
  WallClock::time_point* mark;
  double* total;
  StepTimer(int o, WallClock::time_point* m, double* t) : ord(o), mark(m), total(t) {}
  int order() const override { return ord; }
  void fixedStep(float) override {
    if (!total)
      *mark = WallClock::now();
    else
      *total += std::chrono::duration<double, std::micro>(WallClock::now() - *mark).count();
  }
};

// First in the update order: makes the physics sync that the first car's
// look-ahead ray would make (the poses the cars took in the last frame's
// Update, on frames without a physics step; nothing in between changes the
// world), so it is timed as physics, not as game logic.
struct QuerySyncTimer : Component {
  double* total = nullptr;
  void Update() override {
    if (!total) return;
    const auto t0 = WallClock::now();
    Physics::SyncTransforms();
    *total += std::chrono::duration<double, std::micro>(WallClock::now() - t0).count();
  }
};

BoxCollider* box(GameObject* g, Vec3 size, bool trigger = false) {
  auto* b = g->AddComponent<BoxCollider>();
  b->setSize(size);
  b->setIsTrigger(trigger);
  return b;
}

void buildCity(int jantaCars, int aiCars, int pedestrians) {
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  box(ground, {2000, 1, 2000});
  // Lanes 12 apart, each a loop of four corners 200 long.
  const int lanes = std::max(1, jantaCars / 10);
  std::vector<GameObject*> loops;
  for (int l = 0; l < lanes; ++l) {
    GameObject* loop = GameObject::Create("Loop" + std::to_string(l));
    loops.push_back(loop);
    const float x0 = -900.f + 14.f * l;
    const Vec3 corners[] = {{x0, 0, -100}, {x0, 0, 100}, {x0 + 8, 0, 100}, {x0 + 8, 0, -100}};
    for (const Vec3& c : corners) GameObject::Create("P", loop)->transform().setPosition(c);
  }
  for (int i = 0; i < jantaCars; ++i) {
    GameObject* car = GameObject::Create("Car");
    car->transform().setPosition({-900.f + 14.f * (i % lanes), 0, -90.f + 18.f * (i / lanes)});
    car->AddComponent<Rigidbody>()->setKinematic(true);
    box(GameObject::Create("Car_Body", car), {1.8f, 1.2f, 4.2f});
    auto* j = car->AddComponent<janta_car>();
    j->waypoint_parent = loops[static_cast<size_t>(i % lanes)];  // a search of the world per car would be O(N²)
    j->loop = true;
    j->speed = janta_car::kGoSpeed;
    j->Awake();
  }
  for (int i = 0; i < aiCars; ++i) {
    GameObject* car = GameObject::Create("AiCar");
    car->transform().setPosition({300.f + 10.f * i, 1.f, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200;
    box(car, {1.8f, 1.f, 4.2f});
    auto* ai = car->AddComponent<ai_car>();
    for (int w = 0; w < 4; ++w) {
      GameObject* wg = GameObject::Create("W", car);
      wg->transform().setLocalPosition({w % 2 ? 0.9f : -0.9f, -0.3f, w < 2 ? 1.4f : -1.4f});
      ai->wheel_colliders.push_back(wg->AddComponent<WheelCollider>());
    }
    ai->Awake();
  }
  for (int i = 0; i < pedestrians; ++i) {
    GameObject* p = GameObject::Create("Walker");
    p->transform().setPosition({-950.f, 0.9f, -100.f + 5.f * i});
    box(p, {0.6f, 1.8f, 0.6f}, true);
    p->AddComponent<aam_janta>();
  }
}

struct Figures {
  double makeMs, firstFrameMs, frameUs, physicsUs, querySyncUs, p50Us, p99Us, maxUs;
};

double ms(WallClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

/// One fresh world of `jantaCars`: the time to make it and its first frame.
/// With `frames`, then warms up for 60 frames and times that many more.
Figures run(int jantaCars, int frames) {
  Engine engine;
  WallClock::time_point mark;
  double physicsUs = 0;
  StepTimer before(-1000, &mark, nullptr), after(1000, &mark, &physicsUs);
  engine.addSystem(&before);
  engine.addSystem(&after);
  const auto m0 = WallClock::now();
  double querySyncUs = 0;
  GameObject::Create("QuerySyncTimer")->AddComponent<QuerySyncTimer>()->total = &querySyncUs;
  buildCity(jantaCars, 10, 40);
  const auto f0 = WallClock::now();
  engine.step(1.0 / 60);
  Figures f{ms(f0 - m0), ms(WallClock::now() - f0), 0, 0, 0, 0, 0, 0};
  if (frames > 0) {
    for (int i = 0; i < 60; ++i) engine.step(1.0 / 60);  // warm up
    physicsUs = querySyncUs = 0;
    std::vector<double> each;
    each.reserve(static_cast<size_t>(frames));
    const auto t0 = WallClock::now();
    for (int i = 0; i < frames; ++i) {
      const auto s0 = WallClock::now();
      engine.step(1.0 / 60);
      each.push_back(std::chrono::duration<double, std::micro>(WallClock::now() - s0).count());
    }
    f.frameUs = std::chrono::duration<double, std::micro>(WallClock::now() - t0).count() / frames;
    f.physicsUs = physicsUs / frames;
    f.querySyncUs = querySyncUs / frames;
    f.p50Us = percentile(each, 0.5);
    f.p99Us = percentile(each, 0.99);
    f.maxUs = *std::max_element(each.begin(), each.end());
  }
  engine.removeSystem(&before);
  engine.removeSystem(&after);
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string machine() {
  std::ifstream in("/proc/cpuinfo");
  std::string line, model = "unknown CPU";
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  return fmt::format("{}, {} cores", model, std::thread::hardware_concurrency());
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", std::gmtime(&now));
  return buf;
}

/// 1234 as "1,234".
std::string grouped(int n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
  return s;
}

/// Milliseconds with two significant digits or more: 0.071 ms, 4.5 ms, 28 ms.
std::string msText(double v) {
  if (v < 0.1) return fmt::format("{:.3f} ms", v);
  if (v < 1) return fmt::format("{:.2f} ms", v);
  if (v < 10) return fmt::format("{:.1f} ms", v);
  return fmt::format("{:.0f} ms", v);
}

}  // namespace

int main(int argc, char** argv) {
  registerPhysicsTypes(TypeRegistry::instance());  // every engine gets its physics world
  std::vector<int> counts;
  std::string command = argv[0];
  for (int i = 1; i < argc; ++i) {
    command += std::string(" ") + argv[i];
    if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
  }
  if (counts.empty()) counts = {10, 100, 1000, 5000};
  constexpr int kFrames = 300, kFresh = 3;
  fmt::print("route_bench: janta_cars + 10 ai_cars + 40 pedestrians; made and first frame: median of {} fresh "
             "worlds; then {} frames at 60 fps\n",
             kFresh, kFrames);
  fmt::print("{:>8} {:>9} {:>12} {:>10} {:>10} {:>10} {:>10} {:>10} {:>10} {:>10} {:>9} {:>13}\n", "cars", "made ms",
             "1st frame ms", "frame us", "p50 us", "p99 us", "max us", "physics us", "query sync", "logic us",
             "x per car", "x per N log N");
  std::vector<std::pair<int, Figures>> rows;
  for (int n : counts) {
    std::vector<double> made, first;
    Figures f{};
    for (int k = 0; k < kFresh; ++k) {
      f = run(n, k + 1 == kFresh ? kFrames : 0);
      made.push_back(f.makeMs);
      first.push_back(f.firstFrameMs);
    }
    f.makeMs = median(made);
    f.firstFrameMs = median(first);
    rows.emplace_back(n, f);
    const auto& [n0, f0] = rows.front();
    const double perCar = (f.frameUs / n) / (f0.frameUs / n0);
    const double perNLogN = perCar * std::log2(std::max(2, n0)) / std::log2(std::max(2, n));
    fmt::print("{:8} {:9.2f} {:12.2f} {:10.1f} {:10.1f} {:10.1f} {:10.1f} {:10.1f} {:10.1f} {:10.1f} {:>9} {:>13}\n",
               n, f.makeMs, f.firstFrameMs, f.frameUs, f.p50Us, f.p99Us, f.maxUs, f.physicsUs, f.querySyncUs,
               f.frameUs - f.physicsUs - f.querySyncUs, fmt::format("x{:.2f}", perCar),
               fmt::format("x{:.2f}", perNLogN));
  }
  fmt::print("\nREADME rows ({}; {}; {}):\n\n", machine(), today(), command);
  fmt::print("| cars | made in | first frame | frame (mean) | frame p50 | frame p99 |\n|---|---|---|---|---|---|\n");
  for (const auto& [n, f] : rows)
    fmt::print("| {} | {} | {} | {} | {} | {} |\n", grouped(n), msText(f.makeMs), msText(f.firstFrameMs),
               msText(f.frameUs / 1e3), msText(f.p50Us / 1e3), msText(f.p99Us / 1e3));
  return 0;
}
