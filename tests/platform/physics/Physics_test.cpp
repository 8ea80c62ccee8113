// Real Bullet worlds built from small scenes: trigger enter / stay / exit,
// collision enter and exit, kinematic holds, ray and sphere casts, the walking capsule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

/// Writes every contact callback it receives as "enter:Other" etc.
class ContactLog : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Rigidbody*> bodies;
  void OnTriggerEnter(Collider* c) override { log("enter", c); }
  void OnTriggerStay(Collider* c) override { log("stay", c); }
  void OnTriggerExit(Collider* c) override { log("exit", c); }
  void OnCollisionEnter(const Collision& c) override { events.push_back("hit:" + c.gameObject->name); }
  void OnCollisionExit(const Collision& c) override { events.push_back("part:" + c.gameObject->name); }
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

 private:
  void log(const char* what, Collider* c) {
    events.push_back(std::string(what) + ":" + c->name());
    bodies.push_back(c->attachedRigidbody());
  }
};

class PhysicsTest : public EngineTest {
 protected:
  GameObject* box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
    GameObject* g = GameObject::Create(name);
    g->transform().setLocalPosition(pos);
    auto* c = g->AddComponent<BoxCollider>();
    c->setSize(size);  // takes effect at the next step or query
    c->setIsTrigger(trigger);
    return g;
  }
  /// A gravity-free body with a child collider, like the bus's body collider.
  Rigidbody* body(const std::string& name, const std::string& colliderName, Vec3 pos, Vec3 size) {
    GameObject* root = GameObject::Create(name);
    root->transform().setLocalPosition(pos);
    auto* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 100;
    GameObject* child = GameObject::Create(colliderName, root);
    auto* c = child->AddComponent<BoxCollider>();
    c->setSize(size);
    return rb;
  }
};

TEST_F(PhysicsTest, BodyCrossingABoxTriggerEntersStaysThenExitsOnce) {
  GameObject* zone = box("Zone", {0, 0, 10}, {4, 4, 4}, true);
  auto* log = zone->AddComponent<ContactLog>();
  Rigidbody* rb = body("Bus", "ve_Bus_SP_collider_base", {0, 0, 0}, {1, 1, 1});
  auto* busLog = rb->gameObject().AddComponent<ContactLog>();
  frames(1);
  rb->setVelocity({0, 0, 5});
  double enteredAtZ = 0;
  for (int i = 0; i < 300 && log->count("exit:ve_Bus_SP_collider_base") == 0; ++i) {
    frames(1);
    if (log->count("enter:ve_Bus_SP_collider_base") == 1 && enteredAtZ == 0)
      enteredAtZ = rb->transform().position().z;
  }
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.front(), "enter:ve_Bus_SP_collider_base");
  EXPECT_EQ(log->events.back(), "exit:ve_Bus_SP_collider_base");
  EXPECT_EQ(log->count("enter:ve_Bus_SP_collider_base"), 1);
  EXPECT_EQ(log->count("exit:ve_Bus_SP_collider_base"), 1);
  // Crossing 5 units of overlap at 5 u/s takes about a second of 0.02 s steps.
  EXPECT_NEAR(log->count("stay:ve_Bus_SP_collider_base"), 50, 4);
  // Entered once the shapes touch (the front face reaches the zone's face at
  // z = 8, body centre 7.5), within the step it moved; bounding boxes would
  // have reported it before 7.5.
  EXPECT_GE(enteredAtZ, 7.5);
  EXPECT_LE(enteredAtZ, 7.75);
  // The zone learns the body the collider belongs to; the body's own object
  // hears about the zone too.
  EXPECT_EQ(log->bodies.front(), rb);
  EXPECT_EQ(busLog->count("enter:Zone"), 1);
  EXPECT_EQ(busLog->count("exit:Zone"), 1);
}

TEST_F(PhysicsTest, DisablingTheColliderInsideEndsTheOverlapWithAnExit) {
  GameObject* zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto* log = zone->AddComponent<ContactLog>();
  Rigidbody* rb = body("Bus", "Body", {0, 0, 0}, {1, 1, 1});
  frames(3);
  ASSERT_EQ(log->count("enter:Body"), 1);
  rb->gameObject().child(0)->GetComponent<BoxCollider>()->setEnabled(false);
  frames(3);
  EXPECT_EQ(log->events.back(), "exit:Body");
  EXPECT_EQ(log->count("exit:Body"), 1);
}

TEST_F(PhysicsTest, FallingBoxReportsOneCollisionEnterWithTheGround) {
  GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto* groundLog = ground->AddComponent<ContactLog>();
  GameObject* crate = GameObject::Create("Crate");
  crate->transform().setLocalPosition({0, 2, 0});
  crate->AddComponent<Rigidbody>()->mass = 10;
  crate->AddComponent<BoxCollider>();
  auto* crateLog = crate->AddComponent<ContactLog>();
  advance(3);
  EXPECT_EQ(crateLog->count("hit:Ground"), 1);
  EXPECT_EQ(groundLog->count("hit:Crate"), 1);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ABodyPressedIntoAWallMeetsItOnceAndPartsOnceWhenPulledBack) {
  GameObject* wall = box("Wall", {0, 0, 5}, {10, 4, 1});
  auto* wallLog = wall->AddComponent<ContactLog>();
  Rigidbody* rb = body("Bus", "Body", {0, 0, 0}, {1, 1, 1});
  auto* busLog = rb->gameObject().AddComponent<ContactLog>();
  frames(1);
  for (int i = 0; i < 100; ++i) {  // 2 s pressing against the wall
    rb->setVelocity({0, 0, 5});
    frames(1);
  }
  EXPECT_EQ(busLog->count("hit:Wall"), 1);
  EXPECT_EQ(busLog->count("part:Wall"), 0);
  rb->setVelocity({0, 0, -5});
  frames(10);
  EXPECT_EQ(busLog->count("part:Wall"), 1);
  EXPECT_EQ(wallLog->count("part:Body"), 1);
  ASSERT_FALSE(busLog->events.empty());
  EXPECT_EQ(busLog->events.back(), "part:Wall");
}

TEST_F(PhysicsTest, KinematicHoldStopsABodyDeadAndReleasesItAtRest) {
  Rigidbody* rb = body("Bus", "Body", {0, 0, 0}, {1, 1, 1});
  frames(1);
  rb->setVelocity({0, 0, 10});
  frames(10);
  rb->setKinematic(true);
  const Vec3 held = rb->transform().position();
  frames(20);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  EXPECT_LT(glm::length(rb->transform().position() - held), 1e-4f);
  // Moving a held body's transform moves it (the stop places the bus).
  rb->transform().setPosition(held + Vec3(3, 0, 0));
  frames(1);
  EXPECT_NEAR(rb->transform().position().x, held.x + 3, 1e-4f);
  rb->setKinematic(false);
  frames(5);
  EXPECT_LT(glm::length(rb->velocity()), 1e-3f);
}

TEST_F(PhysicsTest, FreezeAllConstraintStopsMotionAndNoneFreesIt) {
  Rigidbody* rb = body("Bus", "Body", {0, 0, 0}, {1, 1, 1});
  rb->useGravity = true;
  box("Ground", {0, -1, 0}, {20, 1, 20});
  frames(1);
  rb->setConstraints(RigidbodyConstraints::FreezeAll);
  rb->AddForce({0, 0, 5000}, ForceMode::Impulse);
  frames(10);
  EXPECT_LT(glm::length(rb->transform().position()), 1e-3f);
  rb->setConstraints(RigidbodyConstraints::None);
  rb->AddForce({0, 0, 500}, ForceMode::Impulse);
  frames(10);
  EXPECT_GT(rb->transform().position().z, 0.5f);
}

struct RayCase {
  const char* label;
  int layerMask;
  float maxDistance;
  const char* expectHit;  // null: no hit
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTest, HitsTheNearestSolidColliderPastTriggers) {
  // Along +Z from the origin: a trigger slab at 3, a traffic car at 10 on
  // layer 8, the bus's body collider at 20 on a body.
  box("StopZone", {0, 0, 3}, {4, 4, 1}, true);
  box("Car_Body", {0, 0, 10}, {2, 2, 2})->layer = 8;
  Rigidbody* bus = body("Bus", "ve_Bus_SP_collider_base", {0, 0, 20}, {2, 2, 2});
  frames(1);
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.layerMask);
  if (!c.expectHit) {
    EXPECT_FALSE(got);
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.gameObject()->name, c.expectHit);
  if (std::string(c.expectHit) == "ve_Bus_SP_collider_base") {
    EXPECT_EQ(hit.rigidbody, bus);
    EXPECT_NEAR(hit.point.z, 19, 1e-3);
    EXPECT_NEAR(hit.distance, 19, 1e-3);
  } else {
    EXPECT_NEAR(hit.point.z, 9, 1e-3);
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTest,
    ::testing::Values(RayCase{"unlimited", Physics::kAllLayers, Physics::kInfinity, "Car_Body"},
                      RayCase{"maskWithoutCars", ~(1 << 8), Physics::kInfinity, "ve_Bus_SP_collider_base"},
                      RayCase{"tooShortForTheCar", Physics::kAllLayers, 8.9f, nullptr},
                      RayCase{"maskOnlyCars", 1 << 8, 100.f, "Car_Body"}),
    [](const auto& i) { return std::string(i.param.label); });

TEST_F(PhysicsTest, SphereCastTouchesWhatARayMisses) {
  box("Car_Body", {1.2f, 0, 10}, {1, 1, 1});
  frames(1);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 1.f, {0, 0, 1}, hit, 50.f));
  EXPECT_EQ(hit.gameObject()->name, "Car_Body");
  EXPECT_GT(hit.distance, 8.f);
  EXPECT_LT(hit.distance, 10.f);
}

TEST_F(PhysicsTest, CharacterStandsUprightOnTheGroundAndWalks) {
  box("Ground", {0, -0.5f, 0}, {50, 1, 50});
  GameObject* walker = GameObject::Create("Passenger");
  walker->transform().setLocalPosition({0, 0.5f, 0});
  auto* cc = walker->AddComponent<CharacterController>();
  frames(1);
  // Walk for two seconds at 1 u/s, calling SimpleMove every frame as a walker does.
  for (int i = 0; i < 100; ++i) {
    cc->SimpleMove({1, 0, 0});
    frames(1);
  }
  EXPECT_TRUE(cc->isGrounded());
  // An upright capsule of height 1.8 rests with its origin on the ground; a
  // capsule on its side would sit at about 0.3 - 0.9 below.
  EXPECT_NEAR(walker->transform().position().y, 0.f, 0.1f);
  EXPECT_NEAR(walker->transform().position().x, 2.f, 0.25f);
}

TEST_F(PhysicsTest, CharacterCollidersAreSeenByTriggers) {
  box("Ground", {0, -0.5f, 0}, {50, 1, 50});
  GameObject* zone = box("Door", {3, 1, 0}, {1, 2, 2}, true);
  auto* log = zone->AddComponent<ContactLog>();
  GameObject* walker = GameObject::Create("Passenger");
  auto* cc = walker->AddComponent<CharacterController>();
  frames(1);
  for (int i = 0; i < 150 && log->count("enter:Passenger") == 0; ++i) {
    cc->SimpleMove({2, 0, 0});
    frames(1);
  }
  EXPECT_EQ(log->count("enter:Passenger"), 1) << ::testing::PrintToString(log->events);
}

}  // namespace
}  // namespace cb::test
