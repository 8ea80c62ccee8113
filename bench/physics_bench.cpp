// Cost of one physics step of a busy scene through the engine (components,
// transform sync, wheel drive, contact dispatch) beside bare Bullet stepping
// the same world: the bus, 50 other raycast vehicles and 200 static boxes on
// a ground slab. Prints both and their ratio; never fails.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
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

double engineWorld() {
  cb::registerAllTypes();
  cb::MemoryStore store;
  cb::Prefs::install(&store);
  double perStep = 0;
  {
    cb::Engine engine;
    auto* ground = cb::GameObject::Create("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<cb::BoxCollider>()->size = {400, 1, 400};
    ground->GetComponent<cb::BoxCollider>()->setEnabled(false);
    ground->GetComponent<cb::BoxCollider>()->setEnabled(true);
    for (int i = 0; i < kBoxes; ++i) {
      auto* b = cb::GameObject::Create("Box" + std::to_string(i));
      b->transform().localPosition = boxSpot(i);
      b->AddComponent<cb::BoxCollider>();
    }
    cb::InstantiatePrefab("buses/bus0");
    for (int i = 0; i < kVehicles; ++i) {
      auto* car = cb::GameObject::Create("Car_Body");
      car->transform().localPosition = vehicleSpot(i);
      auto* rb = car->AddComponent<cb::Rigidbody>();
      rb->mass = 1200;
      rb->setEnabled(false);
      rb->setEnabled(true);
      auto* box = car->AddComponent<cb::BoxCollider>();
      box->size = {1.8f, 1.2f, 4.f};
      box->center = {0, 0.8f, 0};
      box->setEnabled(false);
      box->setEnabled(true);
      auto* drive = car->AddComponent<Throttle>();
      for (int w = 0; w < 4; ++w) {
        auto* wheel = cb::GameObject::Create("Wheel", car);
        wheel->transform().localPosition = {w % 2 ? 0.8f : -0.8f, 0.4f, w < 2 ? 1.4f : -1.4f};
        auto* wc = wheel->AddComponent<cb::WheelCollider>();
        wc->radius = 0.35f;
        wc->suspensionDistance = 0.25f;
        drive->wheels.push_back(wc);
      }
    }
    engine.step(0);
    // One fixed step per frame: frames of exactly the fixed step.
    for (int i = 0; i < kWarmup; ++i) engine.step(kStep);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) engine.step(kStep);
    const auto t1 = std::chrono::steady_clock::now();
    perStep = std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps;
  }
  cb::Prefs::install(nullptr);
  return perStep;
}

double bareWorld() {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);  // as the engine's world: still scenery keeps its bounds
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btDefaultVehicleRaycaster>> casters;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  auto addStatic = [&](btVector3 half, btVector3 at) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(o));
  };
  addStatic({200, 0.5f, 200}, {0, -0.5f, 0});
  for (int i = 0; i < kBoxes; ++i) {
    const cb::Vec3 p = boxSpot(i);
    addStatic({0.5f, 0.5f, 0.5f}, {p.x, p.y, p.z});
  }
  btRaycastVehicle::btVehicleTuning tuning;
  auto addVehicle = [&](btVector3 half, btScalar mass, btVector3 at, float radius, float rest, float wx, float wz) {
    auto compound = std::make_unique<btCompoundShape>();
    shapes.push_back(std::make_unique<btBoxShape>(half));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, half.y() + 0.2f, 0)),
                            shapes.back().get());
    btVector3 inertia;
    compound->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, compound.get(), inertia);
    shapes.push_back(std::move(compound));
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    casters.push_back(std::make_unique<btDefaultVehicleRaycaster>(&world));
    auto v = std::make_unique<btRaycastVehicle>(tuning, body.get(), casters.back().get());
    v->setCoordinateSystem(0, 1, 2);
    for (int w = 0; w < 4; ++w) {
      btWheelInfo& wi = v->addWheel(btVector3(w % 2 ? wx : -wx, 0.4f, w < 2 ? wz : -wz), btVector3(0, -1, 0),
                                    btVector3(-1, 0, 0), rest, radius, tuning, w < 2);
      wi.m_maxSuspensionForce = 1e9f;
    }
    world.addAction(v.get());
    vehicles.push_back(std::move(v));
    bodies.push_back(std::move(body));
  };
  addVehicle({1.25f, 1.4f, 5.0f}, 8000, {0, 0.2f, 0}, 0.5f, 0.35f, 1.0f, 3.2f);
  for (int i = 0; i < kVehicles; ++i) {
    const cb::Vec3 p = vehicleSpot(i);
    addVehicle({0.9f, 0.6f, 2.f}, 1200, {p.x, p.y, p.z}, 0.35f, 0.25f, 0.8f, 1.4f);
  }
  auto step = [&] {
    for (size_t i = 1; i < vehicles.size(); ++i)
      for (int w = 2; w < 4; ++w) vehicles[i]->applyEngineForce(300.f / 0.35f, w);
    world.stepSimulation(kStep, 0, kStep);
  };
  for (int i = 0; i < kWarmup; ++i) step();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) step();
  const auto t1 = std::chrono::steady_clock::now();
  for (auto& v : vehicles) world.removeAction(v.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  for (auto& o : statics) world.removeCollisionObject(o.get());
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps;
}

}  // namespace

int main() {
  const double bare = bareWorld();
  const double ours = engineWorld();
  std::printf("physics step, bus + %d raycast vehicles + %d static boxes, %d steps\n", kVehicles, kBoxes, kSteps);
  std::printf("  bare Bullet:       %8.1f us/step\n", bare);
  std::printf("  engine (1 frame):  %8.1f us/step\n", ours);
  std::printf("  ratio engine/bare: %8.2f\n", ours / bare);
  return 0;
}
