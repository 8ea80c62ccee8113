// The performance baseline of a played level: the autopilot drives career
// level 0 of the shipped city headless on one core, and this prints
//   - start-up: program start to the first level frame, and the load time
//     of "Environment" (first load, then the best of three reloads);
//   - the real-time factor: simulated seconds per wall second;
//   - the time per frame split into the physics step, the UI pass, draw-list
//     building and the game logic (everything else of a frame, which is
//     Update, FixedUpdate, routines, delayed calls and OnGUI);
//   - the ratio of the physics step and of the whole frame to a bare Bullet
//     step of the same world (bench/bare_world.h: the level's colliders,
//     bodies and wheels rebuilt in a plain Bullet world with the engine's
//     Bullet settings, replaying the run's motion step by step), with its
//     wheel rays cast by Bullet's rayTest, then by the engine's own ray walk;
//   - the peak memory (max RSS).
// It prints; it never fails. Run: build/bench/bench_play [level]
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
#include "bench/bare_world.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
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

/// Notes each fixed step's physics inputs for the bare world, right before
/// the engine's physics step, and keeps its own time out of the frame's.
class Recorder : public cb::System {
 public:
  explicit Recorder(int order) : order_(order) {}
  int order() const override { return order_; }
  void fixedStep(float) override {
    if (!bare) return;
    const auto t0 = Clock::now();
    bare->record();
    seconds += since(t0);
  }
  bench::BareWorld* bare = nullptr;
  double seconds = 0;

 private:
  int order_;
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
  Bracket physics(Hook::Fixed, cb::system_order::kPhysics), ui(Hook::Ui, 50), render(Hook::Render, 100),
      driver(Hook::End, 2000);
  Recorder recorder(cb::system_order::kPhysics - 2);
  std::ostringstream lines;
  double bareStep = 0, bareWalkStep = 0;
  std::string bareWorld;
  uint64_t layouts = 0;  // canvas layouts while played
  uint64_t stillBuilds0 = 0, stillBuilds = 0;  // the ray casts' tree of still solids, made while played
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
    engine.addSystem(&recorder);
    cb::selectCareerLevel(level);
    const auto l0 = Clock::now();
    if (std::string err = engine.scenes().loadNow(cb::scenes::Career); !err.empty()) {
      fmt::print("cannot load {}: {}\n", cb::scenes::Career, err);
      return 0;
    }
    firstLoad = since(l0);
    engine.step(opt.frameTime);
    startup = since(g_start);
    // Still scenery sleeps in the engine's Bullet world; the bare one does as the engine does.
    auto bare = std::make_unique<bench::BareWorld>(engine, cb::PhysicsWorld::sceneryAsleep);
    recorder.bare = bare.get();

    const auto p0 = Clock::now();
    physics.span.seconds = ui.span.seconds = render.span.seconds = driver.span.seconds = 0;
    const double fixed0 = engine.clock().fixedTime;
    const int64_t frame0 = engine.clock().frameCount;
    auto* uiSystem = engine.system<cb::UiSystem>();
    const uint64_t layouts0 = uiSystem ? uiSystem->layoutCount() : 0;
    const int64_t limit = static_cast<int64_t>(2000.0 / opt.frameTime);
    if (auto* pw = engine.system<cb::PhysicsWorld>()) stillBuilds0 = pw->stillTreeBuilds();
    while (!pilot.done() && engine.clock().frameCount - frame0 < limit) engine.step(opt.frameTime);
    wall = since(p0);
    frames = engine.clock().frameCount - frame0;
    layouts = uiSystem ? uiSystem->layoutCount() - layouts0 : 0;
    if (auto* pw = engine.system<cb::PhysicsWorld>()) stillBuilds = pw->stillTreeBuilds() - stillBuilds0;
    simulated = frames * opt.frameTime;
    fixedSteps = std::llround((engine.clock().fixedTime - fixed0) / engine.clock().fixedDeltaTime);
    completed = pilot.succeeded();

    recorder.bare = nullptr;
    // Each bare figure is the median of three replays, the two kinds of wheel
    // ray taken in turn, so a spell of load on the machine hits both alike.
    std::vector<double> plain, walked;
    for (int i = 0; i < 3; ++i) {
      bare->castWheelRaysAsTheEngine(false);
      plain.push_back(bare->replay(engine.clock().fixedDeltaTime));
      bare->castWheelRaysAsTheEngine(true);
      walked.push_back(bare->replay(engine.clock().fixedDeltaTime));
    }
    std::sort(plain.begin(), plain.end());
    std::sort(walked.begin(), walked.end());
    bareStep = plain[1];
    bareWalkStep = walked[1];
    bareWorld = fmt::format("{} static, {} trigger, {} riding, {} kinematic, {} driven, {} wheels; {} steps, "
                            "{:.0f} pairs, {:.1f} manifolds a step",
                            bare->statics, bare->triggers, bare->riders, bare->kinematic, bare->dynamic, bare->wheels,
                            bare->steps, bare->pairs, bare->manifolds);
    bare.reset();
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
  // The recorder's time is the bench's, not the game's.
  wall = std::max(0.0, wall - recorder.seconds);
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
  fmt::print("bare Bullet step, same world    {:8.3f} ms ({})\n", bareStep * ms, bareWorld);
  fmt::print("physics step / bare Bullet step {:8.2f} x\n",
             bareStep > 0 && stepsPerFrame > 0 ? phys / stepsPerFrame / bareStep : 0.0);
  fmt::print("frame / bare Bullet per frame   {:8.1f} x\n",
             bareStep > 0 && stepsPerFrame > 0 ? perFrame / (bareStep * stepsPerFrame) : 0.0);
  // The engine casts wheel rays with its own ray walk; against a bare world
  // that does too, what is left is the engine's own cost around Bullet.
  fmt::print("bare step, engine's wheel rays  {:8.3f} ms: physics step / it {:.2f} x, frame / it {:.1f} x\n",
             bareWalkStep * ms, bareWalkStep > 0 && stepsPerFrame > 0 ? phys / stepsPerFrame / bareWalkStep : 0.0,
             bareWalkStep > 0 && stepsPerFrame > 0 ? perFrame / (bareWalkStep * stepsPerFrame) : 0.0);
  fmt::print("ray casts' tree of still solids  {:8} builds while played\n", stillBuilds);
  fmt::print("peak memory (max RSS)           {:8.1f} MB\n", ru.ru_maxrss / 1024.0);
  return 0;
}
