// Wheels stand on what is really under them. The city lays 2 cm road slabs on
// a 1 m thick ground box; a wheel must ride on the slab's top, steadily.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

constexpr float kRadius = 0.4f;
constexpr float kSlabTop = 0.02f;

class WheelContactTest : public EngineTest {
 protected:
  void SetUp() override {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setLocalPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->setSize({400, 1, 400});
    GameObject* road = GameObject::Create("Road");
    road->transform().setLocalPosition({0, kSlabTop / 2, 0});
    road->AddComponent<BoxCollider>()->setSize({8, kSlabTop, 400});

    GameObject* car = GameObject::Create("Car");
    car->transform().setLocalPosition({0, 1.0f, -150});
    body = car->AddComponent<Rigidbody>();
    body->mass = 1000;
    GameObject* shell = GameObject::Create("Body", car);
    shell->transform().setLocalPosition({0, 0.9f, 0});
    shell->AddComponent<BoxCollider>()->setSize({1.8f, 1.0f, 4.0f});
    for (int i = 0; i < 4; ++i) {
      GameObject* w = GameObject::Create("Wheel", car);
      w->transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, 0.5f, i < 2 ? 1.4f : -1.4f});
      auto* wc = w->AddComponent<WheelCollider>();
      wc->radius = kRadius;
      wc->suspensionDistance = 0.3f;
      wheels[i] = wc;
    }
    advance(2.0);  // settle on the springs
  }

  /// How high above the world's floor each wheel touches down, this step.
  float lowest(int i) const {
    Vec3 centre;
    Quat turn;
    wheels[i]->GetWorldPose(centre, turn);
    return centre.y - kRadius;
  }

  Rigidbody* body = nullptr;
  WheelCollider* wheels[4]{};
};

TEST_F(WheelContactTest, WheelsRideOnTheRoadSlabSteadily) {
  float lo = 1e9f, hi = -1e9f;
  int airborne = 0;  // wheel steps off the ground
  for (int f = 0; f < 120; ++f) {
    advance(1.0 / 60.0);
    for (int i = 0; i < 4; ++i) {
      airborne += wheels[i]->isGrounded() ? 0 : 1;
      lo = std::min(lo, lowest(i));
      hi = std::max(hi, lowest(i));
    }
  }
  EXPECT_EQ(airborne, 0) << "a car at rest keeps every wheel on the road";
  EXPECT_NEAR(lo, kSlabTop, 2e-3f) << "the tyres touch the slab's top, not a surface above it";
  EXPECT_NEAR(hi, kSlabTop, 2e-3f);
  EXPECT_LT(hi - lo, 1e-3f) << "a car at rest does not jitter on its springs";
}

}  // namespace
}  // namespace cb::test
