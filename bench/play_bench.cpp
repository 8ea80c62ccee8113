// The performance baseline of a played level: the autopilot drives career
// level 0 of the shipped city headless on one core, and this prints
//   - start-up: program start to the first level frame, and the load time
//     of "Environment" (first load, then the best of three reloads);
//   - the real-time factor: simulated seconds per wall second;
//   - the time per frame split into the physics step, the UI pass, draw-list
//     building and the game logic (everything else of a frame, which is
//     Update, FixedUpdate, routines, delayed calls and OnGUI);
//   - the ratio of the whole frame to a bare Bullet step of the same world
//     (its colliders and bodies rebuilt in a plain Bullet world);
//   - the peak memory (max RSS).
// It prints; it never fails. Run: build/bench/bench_play [level]
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "app/lib/Autopilot.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/ui/UiSystem.h"
#include "session/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();  // as near to the program's start as C++ gets

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Time spent in one hook of the systems ordered between two marks.
enum class Hook { Fixed, Ui, Render, End };
struct Span {
  double seconds = 0;
  Clock::time_point opened;
};
class Mark : public cb::System {
 public:
  Mark(Span& s, Hook h, int order, bool opens) : span_(s), hook_(h), order_(order), opens_(opens) {}
  int order() const override { return order_; }
  void fixedStep(float) override { hit(Hook::Fixed); }
  void uiPass() override { hit(Hook::Ui); }
  void render() override { hit(Hook::Render); }
  void endFrame() override { hit(Hook::End); }

 private:
  void hit(Hook h) {
    if (h != hook_) return;
    if (opens_)
      span_.opened = Clock::now();
    else
      span_.seconds += since(span_.opened);
  }
  Span& span_;
  Hook hook_;
  int order_;
  bool opens_;
};

struct Bracket {
  Span span;
  Mark open, close;
  Bracket(Hook h, int order) : open(span, h, order - 1, true), close(span, h, order + 1, false) {}
  void attach(cb::Engine& e) {
    e.addSystem(&open);
    e.addSystem(&close);
  }
};

btTransform toBt(const cb::Transform& t, const cb::Vec3& offset = {0, 0, 0}) {
  const cb::Vec3 p = t.TransformPoint(offset);
  const cb::Quat q = t.rotation();
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

std::unique_ptr<btCollisionShape> shapeOf(const cb::Collider& c) {
  const cb::Vec3 s = c.transform().lossyScale();
  if (auto* b = dynamic_cast<const cb::BoxCollider*>(&c))
    return std::make_unique<btBoxShape>(btVector3(std::fabs(b->size.x * s.x), std::fabs(b->size.y * s.y),
                                                  std::fabs(b->size.z * s.z)) * 0.5f);
  const float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  if (auto* sp = dynamic_cast<const cb::SphereCollider*>(&c)) return std::make_unique<btSphereShape>(sp->radius * k);
  if (auto* cp = dynamic_cast<const cb::CapsuleCollider*>(&c))
    return std::make_unique<btCapsuleShape>(cp->radius * k, std::max(0.f, cp->height * k - 2 * cp->radius * k));
  return nullptr;
}

// The scene's physics as a plain Bullet world: every collider (triggers as
// objects without contact response), every body with its colliders in a
// compound, and a raycast vehicle for each body that has wheels. Stepped at
// the game's fixed step, it is the bare cost of Bullet for this city.
struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btDefaultVehicleRaycaster* raycaster = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  std::unique_ptr<btDefaultVehicleRaycaster> ray;
  btRaycastVehicle::btVehicleTuning tuning;
  size_t statics = 0, triggers = 0, bodies = 0, wheels = 0;

  explicit BareWorld(cb::Engine& engine) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    ray = std::make_unique<btDefaultVehicleRaycaster>(world.get());
    std::vector<cb::Rigidbody*> rbs;
    engine.forEachObject([&](cb::GameObject& g) {
      if (!g.activeInHierarchy()) return;
      if (auto* rb = g.GetComponent<cb::Rigidbody>()) rbs.push_back(rb);
      for (auto* c : g.GetComponents<cb::Collider>()) {
        if (!c->isActiveAndEnabled() || c->attachedRigidbody()) continue;
        auto shape = shapeOf(*c);
        if (!shape) continue;
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(toBt(g.transform(), c->center));
        if (c->isTrigger) {
          o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
          ++triggers;
        } else {
          ++statics;
        }
        world->addCollisionObject(o.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(o));
      }
    });
    for (cb::Rigidbody* rb : rbs) {
      auto compound = std::make_unique<btCompoundShape>();
      const btTransform body = toBt(rb->transform());
      for (auto* c : rb->gameObject().GetComponentsInChildren<cb::Collider>()) {
        if (c->attachedRigidbody() != rb || c->isTrigger) continue;
        auto shape = shapeOf(*c);
        if (!shape) continue;
        compound->addChildShape(body.inverse() * toBt(c->transform(), c->center), shape.get());
        shapes.push_back(std::move(shape));
      }
      if (compound->getNumChildShapes() == 0) continue;
      btVector3 inertia(0, 0, 0);
      const float mass = rb->isKinematic() ? 0.f : rb->mass;
      if (mass > 0) compound->calculateLocalInertia(mass, inertia);
      auto motion = std::make_unique<btDefaultMotionState>(body);
      auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, motion.get(), compound.get(), inertia));
      b->setActivationState(DISABLE_DEACTIVATION);
      world->addRigidBody(b.get());
      ++bodies;
      auto wheelsOf = rb->gameObject().GetComponentsInChildren<cb::WheelCollider>();
      if (!wheelsOf.empty() && mass > 0) {
        auto v = std::make_unique<btRaycastVehicle>(tuning, b.get(), ray.get());
        v->setCoordinateSystem(0, 1, 2);
        for (size_t i = 0; i < wheelsOf.size(); ++i) {
          const cb::Vec3 local = rb->transform().InverseTransformPoint(wheelsOf[i]->transform().position());
          v->addWheel(btVector3(local.x, local.y, local.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                      wheelsOf[i]->suspensionDistance, wheelsOf[i]->radius, tuning, i < 2);
          ++wheels;
        }
        world->addVehicle(v.get());
        vehicles.push_back(std::move(v));
      }
      shapes.push_back(std::move(compound));
      motions.push_back(std::move(motion));
      objects.push_back(std::move(b));
    }
  }
  ~BareWorld() {
    for (auto& v : vehicles) world->removeVehicle(v.get());
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get()))
        world->removeRigidBody(b);
      else
        world->removeCollisionObject(o.get());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : 0;
  // One core: the figure is the game's own, not the machine's parallelism.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;

  const auto dataDir = std::filesystem::temp_directory_path() / ("citybus_bench_play_" + std::to_string(::getpid()));
  cb::AppOptions opt;
  opt.headless = true;
  opt.dataDir = dataDir;
  opt.levelFirst = opt.levelLast = level;
  opt.ads.autoClose = true;
  cb::registerAllTypes();
  double startup = 0, firstLoad = 0;
  std::vector<double> reloads;
  double wall = 0, simulated = 0;
  int64_t frames = 0, fixedSteps = 0;
  Bracket physics(Hook::Fixed, -100), ui(Hook::Ui, 50), render(Hook::Render, 100), driver(Hook::End, 2000);
  std::ostringstream lines;
  double bareStep = 0;
  size_t statics = 0, triggers = 0, bodies = 0, wheels = 0;
  uint64_t layouts = 0;  // canvas layouts while played
  bool completed = false;
  {
    auto services = cb::startServices(opt);
    cb::AutopilotConfig cfg = cb::autopilotConfig(opt);
    cfg.quitWhenDone = false;
    cb::Autopilot pilot(cfg, &lines);
    cb::Engine engine(cb::EngineConfig{opt.assetsDir});
    engine.addSystem(&pilot);
    cb::runWithoutWindow(engine);  // as the headless runner does
    for (Bracket* b : {&physics, &ui, &render, &driver}) b->attach(engine);
    cb::selectCareerLevel(level);
    const auto l0 = Clock::now();
    if (std::string err = engine.scenes().loadNow(cb::scenes::Career); !err.empty()) {
      fmt::print("cannot load {}: {}\n", cb::scenes::Career, err);
      return 0;
    }
    firstLoad = since(l0);
    engine.step(opt.frameTime);
    startup = since(g_start);

    const auto p0 = Clock::now();
    physics.span.seconds = ui.span.seconds = render.span.seconds = driver.span.seconds = 0;
    const double fixed0 = engine.clock().fixedTime;
    const int64_t frame0 = engine.clock().frameCount;
    auto* uiSystem = engine.system<cb::UiSystem>();
    const uint64_t layouts0 = uiSystem ? uiSystem->layoutCount() : 0;
    const int64_t limit = static_cast<int64_t>(2000.0 / opt.frameTime);
    while (!pilot.done() && engine.clock().frameCount - frame0 < limit) engine.step(opt.frameTime);
    wall = since(p0);
    frames = engine.clock().frameCount - frame0;
    layouts = uiSystem ? uiSystem->layoutCount() - layouts0 : 0;
    simulated = frames * opt.frameTime;
    fixedSteps = std::llround((engine.clock().fixedTime - fixed0) / engine.clock().fixedDeltaTime);
    completed = pilot.succeeded();

    {
      BareWorld bare(engine);
      statics = bare.statics, triggers = bare.triggers, bodies = bare.bodies, wheels = bare.wheels;
      const int steps = 600;
      const auto b0 = Clock::now();
      for (int i = 0; i < steps; ++i) bare.world->stepSimulation(engine.clock().fixedDeltaTime, 0);
      bareStep = since(b0) / steps;
    }
    for (int i = 0; i < 3; ++i) {
      const auto r0 = Clock::now();
      engine.scenes().loadNow(cb::scenes::Career);
      reloads.push_back(since(r0));
    }
    engine.removeSystem(&pilot);
  }
  std::filesystem::remove_all(dataDir);

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const double perFrame = frames ? wall / frames : 0;
  const double ms = 1e3;
  const double phys = frames ? physics.span.seconds / frames : 0, uiF = frames ? ui.span.seconds / frames : 0,
               drawF = frames ? render.span.seconds / frames : 0, pilotF = frames ? driver.span.seconds / frames : 0;
  const double logic = std::max(0.0, perFrame - phys - uiF - drawF - pilotF);
  const double stepsPerFrame = frames ? double(fixedSteps) / frames : 0;

  fmt::print("bench_play: autopilot, career level {}, headless, {} frame, {}\n", level,
             fmt::format("1/{:.0f} s", 1.0 / opt.frameTime), pinned ? "pinned to one core" : "not pinned");
  fmt::print("{}", lines.str());
  fmt::print("level {}\n", completed ? "completed" : "NOT completed (figures cover the attempt)");
  fmt::print("start-up to first level frame   {:8.1f} ms\n", startup * ms);
  fmt::print("scene load \"Environment\"        {:8.1f} ms first, {:.1f} ms best of 3 reloads\n", firstLoad * ms,
             *std::min_element(reloads.begin(), reloads.end()) * ms);
  fmt::print("played                          {:8.1f} s simulated in {:.2f} s wall, {} frames\n", simulated, wall, frames);
  fmt::print("real-time factor                {:8.1f} x\n", wall > 0 ? simulated / wall : 0.0);
  fmt::print("frame                           {:8.3f} ms\n", perFrame * ms);
  fmt::print("  physics step                  {:8.3f} ms ({:.2f} fixed steps a frame)\n", phys * ms, stepsPerFrame);
  fmt::print("  game logic                    {:8.3f} ms\n", logic * ms);
  fmt::print("  UI layout and events          {:8.3f} ms ({} canvas layouts in {} frames)\n", uiF * ms, layouts,
             frames);
  fmt::print("  draw lists (no window)        {:8.3f} ms\n", drawF * ms);
  fmt::print("  autopilot                     {:8.3f} ms\n", pilotF * ms);
  fmt::print("bare Bullet step, same world    {:8.3f} ms ({} static, {} trigger, {} bodies, {} wheels)\n",
             bareStep * ms, statics, triggers, bodies, wheels);
  fmt::print("frame / bare Bullet per frame   {:8.1f} x\n",
             bareStep > 0 && stepsPerFrame > 0 ? perFrame / (bareStep * stepsPerFrame) : 0.0);
  fmt::print("peak memory (max RSS)           {:8.1f} MB\n", ru.ru_maxrss / 1024.0);
  return 0;
}
