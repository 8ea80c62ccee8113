// Poses through the hierarchy and the Euler-angle convention.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public EngineTest {};

TEST_F(Transforms, EulerRoundTripsAndYawTurnsForwardToRight) {
  const std::vector<Vec3> angles = {{0, 0, 0}, {0, 90, 0}, {30, 45, 10}, {350, 200, 5}, {10, 270, 300}};
  for (const Vec3& e : angles) expectNear(eulerFromQuat(quatFromEuler(e)), e);
  expectNear(quatFromEuler({0, 90, 0}) * vec::forward, vec::right);
  expectNear(quatFromEuler({90, 0, 0}) * vec::forward, -vec::up);  // pitch down
}

TEST_F(Transforms, ChildPoseFollowsParent) {
  GameObject* bus = GameObject::Create("bus");
  GameObject* door = GameObject::Create("door", bus);
  bus->transform().localPosition = {10, 0, 0};
  bus->transform().setEulerAngles({0, 90, 0});
  bus->transform().localScale = {2, 2, 2};
  door->transform().localPosition = {0, 0, 1};
  expectNear(door->transform().position(), {12, 0, 0});
  expectNear(door->transform().forward(), vec::right);
  door->transform().setPosition({10, 0, -4});
  expectNear(door->transform().localPosition, {2, 0, 0});
  expectNear(bus->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(Transforms, LookAtAndMoveTowards) {
  GameObject* cam = GameObject::Create("cam");
  cam->transform().LookAt(Vec3(-5, 0, 0));
  expectNear(cam->transform().forward(), {-1, 0, 0});
  expectNear(moveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), {1.5f, 2.f, 0});
  expectNear(moveTowards(Vec3(0), Vec3(3, 4, 0), 9.f), {3, 4, 0});  // never past the target
}

}  // namespace
}  // namespace cb::test
