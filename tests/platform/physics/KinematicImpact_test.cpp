// A kinematic body hit off centre by a moving one: Bullet must not turn it
// (it has no inertia to take the blow), while the same box released to
// dynamic again does turn. Reads Bullet's own transform right after each
// step, before the next sync could put a held body back where it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/physics/BulletTypes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

struct ImpactCase {
  const char* label;
  float mass;
  bool spunFirst;     // dynamic and turning before it is held (like a bus stopped dead)
  bool heldAtImpact;  // kinematic when the car hits it
  bool expectTurned;
};

class KinematicImpact : public EngineTest, public ::testing::WithParamInterface<ImpactCase> {
 protected:
  Rigidbody* boxBody(const std::string& name, Vec3 pos, Vec3 size, float mass) {
    GameObject* g = GameObject::Create(name);
    g->transform().setPosition(pos);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = mass;
    g->AddComponent<BoxCollider>()->setSize(size);
    return rb;
  }
  static btQuaternion bulletRotation(Rigidbody* rb) { return rb->state().body->getWorldTransform().getRotation(); }
};

TEST_P(KinematicImpact, AHeldBodyKeepsItsOrientationInBulletWhenHitOffCentre) {
  const ImpactCase& c = GetParam();
  Rigidbody* truck = boxBody("Truck", {0, 1, 0}, {3, 2, 6}, c.mass);
  frames(1);
  if (c.spunFirst) {
    truck->setAngularVelocity({0.3f, 1.f, 0.2f});
    frames(10);
    truck->setAngularVelocity({0, 0, 0});
  }
  truck->setKinematic(true);
  frames(1);
  if (!c.heldAtImpact) truck->setKinematic(false);
  // A car driven at the truck's corner, well off its centre.
  Rigidbody* car = boxBody("Car", {2.f, 1, -10}, {2, 1.5f, 4}, 1500);
  frames(1);
  const btQuaternion start = bulletRotation(truck);
  float turned = 0;
  bool hit = false;
  for (int i = 0; i < 60; ++i) {
    if (i < 30) car->setVelocity({0, 0, 15});
    frames(1);
    // The car is slowed, or the released truck is knocked away.
    hit = hit || glm::length(car->velocity() - Vec3(0, 0, 15)) > 1.f || glm::length(truck->velocity()) > 1.f;
    turned = std::max(turned, static_cast<float>(bulletRotation(truck).angleShortestPath(start)));
  }
  ASSERT_TRUE(hit) << c.label << ": the car never reached the truck";
  if (c.expectTurned) {
    EXPECT_GT(turned, 0.01f) << c.label;
  } else {
    EXPECT_EQ(turned, 0.f) << c.label;
    EXPECT_EQ(truck->velocity(), Vec3(0)) << c.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, KinematicImpact,
                         ::testing::Values(ImpactCase{"heldFromTheStart", 2000, false, true, false},
                                           ImpactCase{"heldAfterTurning", 100, true, true, false},
                                           ImpactCase{"releasedAgain", 100, true, false, true}),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace cb::test
