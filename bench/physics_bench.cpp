// Cost of one physics step of a busy scene through the engine (components,
// transform sync, wheel drive, contact dispatch) beside bare Bullet stepping
// the same world: the bus, 50 other raycast vehicles and 200 static boxes on
// a ground slab. The bare world (bench/bare_world.h) is built from the
// engine's scene with the engine's Bullet settings and replays the timed
// steps' wheel inputs. Prints both and their ratio; never fails.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/Registration.h"
#include "bench/bare_world.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"

namespace {

constexpr int kVehicles = 50;
constexpr int kBoxes = 200;
constexpr int kWarmup = 100;
constexpr int kSteps = 1000;
constexpr float kStep = 0.02f;

cb::Vec3 vehicleSpot(int i) { return {float(i % 10) * 8.f - 40.f, 0.6f, float(i / 10) * 15.f + 20.f}; }
cb::Vec3 boxSpot(int i) { return {float(i % 20) * 6.f - 60.f, 0.5f, float(i / 20) * 6.f - 80.f}; }

/// Drives the vehicle's rear wheels gently forward every step.
class Throttle : public cb::Component {
 public:
  std::vector<cb::WheelCollider*> wheels;
  void FixedUpdate() override {
    for (size_t i = 0; i < wheels.size(); ++i) wheels[i]->motorTorque = i >= 2 ? 300.f : 0.f;
  }
};

/// Notes each step's physics inputs for the bare world, right before the
/// engine's physics step.
class Recorder : public cb::System {
 public:
  int order() const override { return cb::system_order::kPhysics - 1; }
  void fixedStep(float) override {
    if (!bare) return;
    const auto t0 = std::chrono::steady_clock::now();
    bare->record();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  bench::BareWorld* bare = nullptr;
  double seconds = 0;  // the recording's own time, kept out of the engine's
};

struct Result {
  double engine = 0, bare = 0;
};

Result measure() {
  cb::registerAllTypes();
  cb::MemoryStore store;
  cb::Prefs::install(&store);
  Result r;
  Recorder recorder;
  {
    cb::Engine engine;
    engine.addSystem(&recorder);
    auto* ground = cb::GameObject::Create("Ground");
    ground->transform().setLocalPosition({0, -0.5f, 0});
    ground->AddComponent<cb::BoxCollider>()->setSize({400, 1, 400});
    ground->GetComponent<cb::BoxCollider>()->setEnabled(false);
    ground->GetComponent<cb::BoxCollider>()->setEnabled(true);
    for (int i = 0; i < kBoxes; ++i) {
      auto* b = cb::GameObject::Create("Box" + std::to_string(i));
      b->transform().setLocalPosition(boxSpot(i));
      b->AddComponent<cb::BoxCollider>();
    }
    cb::InstantiatePrefab("buses/bus0");
    for (int i = 0; i < kVehicles; ++i) {
      auto* car = cb::GameObject::Create("Car_Body");
      car->transform().setLocalPosition(vehicleSpot(i));
      auto* rb = car->AddComponent<cb::Rigidbody>();
      rb->mass = 1200;
      rb->setEnabled(false);
      rb->setEnabled(true);
      auto* box = car->AddComponent<cb::BoxCollider>();
      box->setSize({1.8f, 1.2f, 4.f});
      box->setCenter({0, 0.8f, 0});
      box->setEnabled(false);
      box->setEnabled(true);
      auto* drive = car->AddComponent<Throttle>();
      for (int w = 0; w < 4; ++w) {
        auto* wheel = cb::GameObject::Create("Wheel", car);
        wheel->transform().setLocalPosition({w % 2 ? 0.8f : -0.8f, 0.4f, w < 2 ? 1.4f : -1.4f});
        auto* wc = wheel->AddComponent<cb::WheelCollider>();
        wc->radius = 0.35f;
        wc->suspensionDistance = 0.25f;
        drive->wheels.push_back(wc);
      }
    }
    engine.step(0);
    // One fixed step per frame: frames of exactly the fixed step.
    for (int i = 0; i < kWarmup; ++i) engine.step(kStep);
    // The bare world starts from the scene as it stands now and replays the
    // timed steps afterwards.
    bench::BareWorld bare(engine, cb::PhysicsWorld::sceneryAsleep);
    recorder.bare = &bare;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) engine.step(kStep);
    const auto t1 = std::chrono::steady_clock::now();
    recorder.bare = nullptr;
    r.engine = (std::chrono::duration<double>(t1 - t0).count() - recorder.seconds) * 1e6 / kSteps;
    r.bare = bare.replay(kStep) * 1e6;
    engine.removeSystem(&recorder);
  }
  cb::Prefs::install(nullptr);
  return r;
}

}  // namespace

int main() {
  const Result r = measure();
  std::printf("physics step, bus + %d raycast vehicles + %d static boxes, %d steps\n", kVehicles, kBoxes, kSteps);
  std::printf("  bare Bullet:       %8.1f us/step\n", r.bare);
  std::printf("  engine (1 frame):  %8.1f us/step\n", r.engine);
  std::printf("  ratio engine/bare: %8.2f\n", r.engine / r.bare);
  return 0;
}
