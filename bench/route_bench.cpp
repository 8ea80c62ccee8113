// Traffic cost: a flat city block with looping janta_cars, a few ai_cars and
// pedestrians, stepped at 60 frames per second. Prints, for each number of
// cars, the first frame after they were made (the bodies entering the
// world), then the game-logic and physics time per frame with percentiles,
// and the growth ratio. Run: build/bench/bench_route [cars...]
// (default 10 100 1000 5000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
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

BoxCollider* box(GameObject* g, Vec3 size, bool trigger = false) {
  auto* b = g->AddComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return b;
}

void buildCity(int jantaCars, int aiCars, int pedestrians) {
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  box(ground, {2000, 1, 2000});
  // Lanes 12 apart, each a loop of four corners 200 long.
  const int lanes = std::max(1, jantaCars / 10);
  for (int l = 0; l < lanes; ++l) {
    GameObject* loop = GameObject::Create("Loop" + std::to_string(l));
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
    j->waypoint_parent = GameObject::Find("Loop" + std::to_string(i % lanes));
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
      wg->transform().localPosition = {w % 2 ? 0.9f : -0.9f, -0.3f, w < 2 ? 1.4f : -1.4f};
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
  double firstFrameMs, frameUs, physicsUs, p50Us, p99Us, maxUs;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

Figures run(int jantaCars) {
  Engine engine;
  WallClock::time_point mark;
  double physicsUs = 0;
  StepTimer before(-1000, &mark, nullptr), after(1000, &mark, &physicsUs);
  engine.addSystem(&before);
  engine.addSystem(&after);
  buildCity(jantaCars, 10, 40);
  const auto f0 = WallClock::now();
  engine.step(1.0 / 60);
  const double firstMs = std::chrono::duration<double, std::milli>(WallClock::now() - f0).count();
  for (int i = 0; i < 60; ++i) engine.step(1.0 / 60);  // warm up
  physicsUs = 0;
  const int frames = 300;
  std::vector<double> each;
  each.reserve(frames);
  const auto t0 = WallClock::now();
  for (int i = 0; i < frames; ++i) {
    const auto s0 = WallClock::now();
    engine.step(1.0 / 60);
    each.push_back(std::chrono::duration<double, std::micro>(WallClock::now() - s0).count());
  }
  const double totalUs = std::chrono::duration<double, std::micro>(WallClock::now() - t0).count();
  engine.removeSystem(&before);
  engine.removeSystem(&after);
  return {firstMs, totalUs / frames, physicsUs / frames, percentile(each, 0.5), percentile(each, 0.99),
          *std::max_element(each.begin(), each.end())};
}

}  // namespace

int main(int argc, char** argv) {
  registerPhysicsTypes(TypeRegistry::instance());  // every engine gets its physics world
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i)
    if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
  if (counts.empty()) counts = {10, 100, 1000, 5000};
  std::printf("route_bench: janta_cars + 10 ai_cars + 40 pedestrians, 300 frames at 60 fps\n");
  std::printf("%8s %14s %10s %10s %10s %10s %10s %10s  %s\n", "cars", "first frame ms", "frame us", "p50 us",
              "p99 us", "max us", "physics us", "logic us", "frame per car vs the first row");
  double base = 0;
  int baseCars = 0;
  for (int n : counts) {
    const Figures f = run(n);
    if (!baseCars) base = f.frameUs, baseCars = n;
    std::printf("%8d %14.2f %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f  x%.2f\n", n, f.firstFrameMs, f.frameUs,
                f.p50Us, f.p99Us, f.maxUs, f.physicsUs, f.frameUs - f.physicsUs,
                (f.frameUs / n) / (base / baseCars));
  }
  return 0;
}
