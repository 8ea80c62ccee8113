// Cost of the game's ray casts on the shipped city, the world's own walk
// (PhysicsWorld::raycast) beside Bullet's rayTest answering the same query
// (PhysicsWorld::bulletRaycast). The autopilot plays career level 0 headless;
// every few frames the traffic cars' look-ahead rays (5 units forward from a
// unit above each car) and a row of rays straight down onto the streets are
// cast both ways, in alternating order, after one sync so that neither pays
// for it. Prints the time a ray of each kind, the ratio, and how often the two
// answers name another collider: Bullet counts a ray passing within about a
// centimetre of a shape as a hit, and stops up to a centimetre short of a
// surface, so where two road slabs' tops lie in one plane it names whichever
// its cast happened to reach first, the world's walk the first it met.
// Prints; never fails. Run: build/bench/bench_rays
#include <fmt/format.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/lib/Autopilot.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "route/Traffic.h"
#include "session/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ray {
  cb::Vec3 from, dir;
  float reach;
};

struct Tally {
  double fast = 0, bullet = 0;  // seconds
  long rays = 0, hits = 0, otherCollider = 0;
};

/// Casts every ray both ways, `repeat` times each, the order alternating by round.
void castBoth(cb::PhysicsWorld& w, const std::vector<Ray>& rays, int round, Tally& t) {
  constexpr int repeat = 4;
  auto time = [&](bool fast) {
    const auto t0 = Clock::now();
    int hits = 0;
    for (int k = 0; k < repeat; ++k)
      for (const Ray& r : rays) {
        cb::RaycastHit h;
        hits += fast ? w.raycast(r.from, r.dir, r.reach, cb::Physics::kAllLayers, &h)
                     : w.bulletRaycast(r.from, r.dir, r.reach, cb::Physics::kAllLayers, &h);
      }
    (fast ? t.fast : t.bullet) += std::chrono::duration<double>(Clock::now() - t0).count();
    return hits;
  };
  if (round % 2) {
    time(true);
    time(false);
  } else {
    time(false);
    time(true);
  }
  for (const Ray& r : rays) {
    cb::RaycastHit a, b;
    const bool ga = w.raycast(r.from, r.dir, r.reach, cb::Physics::kAllLayers, &a);
    const bool gb = w.bulletRaycast(r.from, r.dir, r.reach, cb::Physics::kAllLayers, &b);
    t.hits += ga;
    t.otherCollider += ga != gb || a.collider != b.collider;
  }
  t.rays += static_cast<long>(rays.size()) * repeat;
}

void report(const char* what, const Tally& t) {
  const double n = std::max(1L, t.rays);
  fmt::print("{:<28} {:7} rays  {:6.3f} us fast  {:6.3f} us Bullet  {:5.1f} x  {:.0f} % hit, {} of {} answers differ\n",
             what, t.rays, t.fast / n * 1e6, t.bullet / n * 1e6, t.fast > 0 ? t.bullet / t.fast : 0.0,
             100.0 * t.hits * 4 / n, t.otherCollider, t.rays / 4);
}

}  // namespace

int main() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;
  const auto dataDir = std::filesystem::temp_directory_path() / ("citybus_bench_rays_" + std::to_string(::getpid()));
  cb::AppOptions opt;
  opt.headless = true;
  opt.dataDir = dataDir;
  opt.levelFirst = opt.levelLast = 0;
  opt.ads.autoClose = true;
  cb::registerAllTypes();
  Tally sense, down;
  {
    auto services = cb::startServices(opt);
    cb::AutopilotConfig cfg = cb::autopilotConfig(opt);
    cfg.quitWhenDone = false;
    std::ostringstream lines;
    cb::Autopilot pilot(cfg, &lines);
    cb::Engine engine(cb::EngineConfig{opt.assetsDir});
    engine.addSystem(&pilot);
    cb::runWithoutWindow(engine);
    cb::selectCareerLevel(0);
    if (std::string err = engine.scenes().loadNow(cb::scenes::Career); !err.empty()) {
      fmt::print("cannot load {}: {}\n", cb::scenes::Career, err);
      return 0;
    }
    cb::PhysicsWorld& world = *engine.system<cb::PhysicsWorld>();
    for (int round = 0; round < 400 && !pilot.done(); ++round) {
      for (int f = 0; f < 10; ++f) engine.step(opt.frameTime);
      world.sync();
      std::vector<Ray> ahead, below;
      for (const auto& root : engine.roots())
        for (cb::janta_car* car : root->GetComponentsInChildren<cb::janta_car>()) {
          const cb::Transform& t = car->transform();
          ahead.push_back({t.position() + cb::Vec3(0, 1, 0), t.forward(), cb::janta_car::kSenseRange});
          below.push_back({t.position() + cb::Vec3(3, 20, 3), {0, -1, 0}, cb::Physics::kInfinity});
        }
      castBoth(world, ahead, round, sense);
      castBoth(world, below, round, down);
    }
    engine.removeSystem(&pilot);
  }
  std::filesystem::remove_all(dataDir);
  fmt::print("bench_rays: career level 0 of the shipped city, autopilot driving, {}\n",
             pinned ? "pinned to one core" : "not pinned");
  report("traffic look-ahead (5 units)", sense);
  report("straight down from 20 up", down);
  return 0;
}
