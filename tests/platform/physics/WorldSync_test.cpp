// How the physics world follows the scene between steps: collider fields set
// after AddComponent take effect without re-enabling, and ray casts sync the
// scene once per phase of a frame, not once per query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

/// Counts trigger entries.
class Entries : public Component {
 public:
  int n = 0;
  void OnTriggerEnter(Collider*) override { ++n; }
};

struct FieldCase {
  const char* label;
  bool onBody;       // the collider is a part of a kinematic body
  Vec3 size;         // set right after AddComponent
  bool trigger;      // set right after AddComponent
  float expectHitZ;  // where a ray along +z from the origin hits; < 0: no hit
};

class ColliderFields : public EngineTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ColliderFields, TakeEffectWithoutReEnabling) {
  const FieldCase& c = GetParam();
  frames(1);
  // A box at z = 10 made with the default 1x1x1, then given its real size.
  GameObject* root = GameObject::Create("Thing");
  root->transform().setPosition({0, 0, 10});
  if (c.onBody) root->AddComponent<Rigidbody>()->setKinematic(true);
  GameObject* shape = c.onBody ? GameObject::Create("Part", root) : root;
  auto* box = shape->AddComponent<BoxCollider>();
  box->setSize(c.size);
  box->setIsTrigger(c.trigger);
  // A body crossing the box's far end, 5.5 from its centre: only the real size reaches it.
  GameObject* probe = GameObject::Create("Probe");
  probe->transform().setPosition({0, 0, 15.5f});
  auto* prb = probe->AddComponent<Rigidbody>();
  prb->useGravity = false;
  GameObject* probeBox = GameObject::Create("ProbeBox", probe);
  probeBox->AddComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  auto* entries = shape->AddComponent<Entries>();
  frames(2);

  RaycastHit hit;
  const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 14.f);
  if (c.expectHitZ < 0) {
    EXPECT_FALSE(got) << c.label;
  } else {
    ASSERT_TRUE(got) << c.label;
    EXPECT_NEAR(hit.point.z, c.expectHitZ, 1e-3f) << c.label;
    EXPECT_EQ(hit.rigidbody != nullptr, c.onBody) << c.label;
  }
  if (c.trigger) {
    EXPECT_EQ(entries->n, 1) << c.label << ": the enlarged trigger reaches the probe";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ColliderFields,
    ::testing::Values(FieldCase{"sceneryGrows", false, {4, 4, 12}, false, 4.f},
                      FieldCase{"bodyPartGrows", true, {4, 4, 12}, false, 4.f},
                      FieldCase{"sceneryBecomesATrigger", false, {4, 4, 12}, true, -1.f},
                      FieldCase{"bodyPartBecomesATrigger", true, {4, 4, 12}, true, -1.f}),
    [](const auto& i) { return std::string(i.param.label); });

/// Casts a ray ahead in its Update, then moves forward, like a traffic car.
class Sensor : public Component {
 public:
  bool sawSomething = false;
  void Update() override {
    sawSomething = Physics::Raycast(transform().position(), {0, 0, 1}, 3.f);
    transform().Translate({0, 0, 0.1f}, false);
  }
};

class QuerySync : public EngineTest {};

TEST_F(QuerySync, ManyQueriesInOneUpdateCostOneSync) {
  // 200 sensing cars, each with a body box: the syncs of a frame must not
  // grow with the number of queries.
  std::vector<Sensor*> cars;
  for (int i = 0; i < 200; ++i) {
    GameObject* car = GameObject::Create("Car" + std::to_string(i));
    car->transform().setPosition({10.f * i, 0, 0});
    car->AddComponent<Rigidbody>()->setKinematic(true);
    GameObject* body = GameObject::Create("Car_Body", car);
    body->transform().setLocalPosition({0, 0, -2});
    body->AddComponent<BoxCollider>()->setSize({1.8f, 1.2f, 1.f});
    cars.push_back(car->AddComponent<Sensor>());
  }
  frames(2);
  PhysicsWorld* w = PhysicsWorld::current();
  ASSERT_NE(w, nullptr);
  const int before = w->syncCount();
  frames(10);
  const int perFrame = (w->syncCount() - before) / 10;
  EXPECT_LE(perFrame, 3) << "one for the step, one for the Update's queries, one spare";
  for (Sensor* s : cars) EXPECT_FALSE(s->sawSomething) << "nothing ahead of any car";
}

TEST_F(QuerySync, AColliderMovedByHandIsSeenAfterSyncTransformsOrTheNextFrame) {
  GameObject* wall = GameObject::Create("Wall");
  wall->transform().setPosition({0, 0, 10});
  wall->AddComponent<BoxCollider>()->setSize({4, 4, 1});
  frames(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.f));
  wall->transform().setPosition({50, 0, 10});
  // Between frames the last query's sync still stands: SyncTransforms updates it.
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.f));
  wall->transform().setPosition({0, 0, 10});
  frames(1);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.f)) << "the next frame's first query syncs";
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

/// Counts trigger entries and exits of the object it sits on.
class Crossings : public Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
  void OnTriggerExit(Collider*) override { ++exits; }
};

struct StillCase {
  const char* label;
  bool zoneMoves;  // the zone is carried onto the body by hand; else the body drives into the zone
};

class StillScenery : public EngineTest, public ::testing::WithParamInterface<StillCase> {};

// Scenery and zones without a body are left alone by Bullet between moves:
// a zone moved by hand and a body moving into a still zone both still meet,
// and part again.
TEST_P(StillScenery, StillZonesMeetMovingBodiesBothWays) {
  const StillCase& c = GetParam();
  GameObject* zone = GameObject::Create("Zone");
  zone->transform().setPosition({c.zoneMoves ? 30.f : 0.f, 0, 0});
  zone->AddComponent<BoxCollider>()->setIsTrigger(true);
  auto* seen = zone->AddComponent<Crossings>();
  GameObject* car = GameObject::Create("Car");
  car->transform().setPosition({c.zoneMoves ? 0.f : -30.f, 0, 0});
  car->AddComponent<Rigidbody>()->setKinematic(true);
  car->AddComponent<BoxCollider>();
  frames(10);  // long enough for the still zone to settle in Bullet
  ASSERT_EQ(seen->enters, 0) << c.label;
  GameObject* mover = c.zoneMoves ? zone : car;
  mover->transform().setPosition({0, 0, 0});
  frames(3);
  EXPECT_EQ(seen->enters, 1) << c.label;
  mover->transform().setPosition({c.zoneMoves ? 30.f : -30.f, 0, 0});
  frames(3);
  EXPECT_EQ(seen->exits, 1) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Moves, StillScenery,
                         ::testing::Values(StillCase{"zoneCarriedOntoABody", true},
                                           StillCase{"bodyDrivenIntoAZone", false}),
                         [](const auto& i) { return std::string(i.param.label); });

struct PlatformCase {
  const char* label;
  int stillFrames;  // the platform stands this long (out of the way) before it comes under the box
  int slideFrames;  // it comes under the box in this many frames (1: set there at once)
  float creep;      // then keeps moving along z by this much a frame while the box rests on it
};

class KinematicPlatform : public EngineTest, public ::testing::WithParamInterface<PlatformCase> {};

// The physics world poses kinematic bodies itself, and Bullet's step works
// only on the bodies it integrates: a kinematic platform that stood still
// for long, slid in, or keeps creeping along still carries a box let go
// above it, and the box, kinematic until let go, falls under gravity.
TEST_P(KinematicPlatform, CarriesABoxLetGoAboveItWhereverItWasMoved) {
  const PlatformCase& c = GetParam();
  GameObject* platform = GameObject::Create("Platform");
  platform->transform().setPosition({-20, 0, 0});
  platform->AddComponent<Rigidbody>()->setKinematic(true);
  platform->AddComponent<BoxCollider>()->setSize({4, 0.5f, 4});
  GameObject* box = GameObject::Create("Box");
  box->transform().setPosition({0, 1.5f, 0});
  auto* rb = box->AddComponent<Rigidbody>();
  rb->mass = 10;
  rb->setKinematic(true);
  box->AddComponent<BoxCollider>();
  frames(c.stillFrames);
  for (int i = 1; i <= c.slideFrames; ++i) {
    platform->transform().setPosition({-20.f + 20.f * static_cast<float>(i) / c.slideFrames, 0, 0});
    frames(1);
  }
  rb->setKinematic(false);
  for (int i = 0; i < 60; ++i) {
    platform->transform().setPosition(platform->transform().position() + Vec3(0, 0, c.creep));
    frames(1);
  }
  const Vec3 p = box->transform().position();
  EXPECT_NEAR(p.y, 0.25f + 0.5f, 0.05f) << c.label;  // resting on the platform's top
  EXPECT_NEAR(p.x, 0.f, 0.1f) << c.label;
  frames(1);
  platform->transform().setPosition({-20, 0, 0});  // pulled away: the box falls
  frames(30);
  EXPECT_LT(box->transform().position().y, -1.f) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Moves, KinematicPlatform,
                         ::testing::Values(PlatformCase{"setUnderAfterStandingStill", 30, 1, 0.f},
                                           PlatformCase{"slidUnder", 0, 20, 0.f},
                                           PlatformCase{"slidUnderAndCreeping", 5, 20, 0.002f}),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace cb::test
