// The physics world follows the scene by its changes: whatever moves or
// changes shape reaches Bullet at the next step, and a sync of a world where
// nothing moved looks at no collider at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

/// A city block with a wall, ten units ahead of the origin: City (0, 0, 0) >
/// Block (0, 0, 10) > Wall, a 4 x 4 x 2 box of scenery; and a Yard further
/// on (0, 0, 20) to move things to.
struct Block {
  GameObject* city = GameObject::Create("City");
  GameObject* block = GameObject::Create("Block", city);
  GameObject* wall = GameObject::Create("Wall", block);
  GameObject* yard = GameObject::Create("Yard");
  BoxCollider* box = nullptr;
  Block() {
    block->transform().setLocalPosition({0, 0, 10});
    yard->transform().setLocalPosition({0, 0, 20});
    box = wall->AddComponent<BoxCollider>();
    box->setSize({4, 4, 2});
  }
};

/// Where a ray along +z from the origin meets solid scenery; -1 for nothing.
float hitZ() {
  RaycastHit hit;
  return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f) ? hit.point.z : -1.f;
}

struct ChangeCase {
  const char* label;
  std::function<void(Block&)> change;
  float expectHitZ;
};

class ChangeTracking : public EngineTest {};

TEST_F(ChangeTracking, EveryKindOfChangeReachesBulletAtTheNextStep) {
  const ChangeCase cases[] = {
      {"the parent's parent moved", [](Block& b) { b.city->transform().setLocalPosition({0, 0, 5}); }, 14.f},
      {"the collider's own object moved", [](Block& b) { b.wall->transform().setLocalPosition({0, 0, -3}); }, 6.f},
      {"the parent turned", [](Block& b) { b.block->transform().setLocalRotation(quatFromEuler({0, 90, 0})); }, 8.f},
      {"the parent was scaled", [](Block& b) { b.block->transform().setLocalScale({1, 1, 3}); }, 7.f},
      {"the box grew", [](Block& b) { b.box->setSize({4, 4, 6}); }, 7.f},
      {"the box's centre moved", [](Block& b) { b.box->setCenter({0, 0, -2}); }, 7.f},
      {"the box became a trigger", [](Block& b) { b.box->setIsTrigger(true); }, -1.f},
      {"the box was disabled", [](Block& b) { b.box->setEnabled(false); }, -1.f},
      {"the wall's object was deactivated", [](Block& b) { b.wall->SetActive(false); }, -1.f},
      {"the wall moved to the yard", [](Block& b) { b.wall->transform().SetParent(&b.yard->transform(), false); },
       19.f},
      {"the wall was destroyed", [](Block& b) { DestroyImmediate(b.wall); }, -1.f},
      {"the box was destroyed", [](Block& b) { DestroyImmediate(b.box); }, -1.f},
  };
  for (const ChangeCase& c : cases) {
    Block b;
    frames(2);
    ASSERT_NEAR(hitZ(), 9.f, 1e-3f) << c.label << ": before";
    c.change(b);
    frames(1);
    EXPECT_NEAR(hitZ(), c.expectHitZ, 1e-3f) << c.label;
    DestroyImmediate(b.city);
    DestroyImmediate(b.yard);
    frames(1);
  }
}

TEST_F(ChangeTracking, AChangeUndoneBeforeTheStepLeavesBulletWhereItWas) {
  Block b;
  frames(2);
  b.block->transform().setLocalPosition({0, 0, 30});
  b.box->setSize({4, 4, 8});
  b.block->transform().setLocalPosition({0, 0, 10});
  b.box->setSize({4, 4, 2});
  frames(1);
  EXPECT_NEAR(hitZ(), 9.f, 1e-3f);
  // A disabled box changed while out of the world comes back as it is now.
  b.box->setEnabled(false);
  b.box->setSize({4, 4, 6});
  b.block->transform().setLocalPosition({0, 0, 12});
  frames(1);
  EXPECT_LT(hitZ(), 0.f);
  b.box->setEnabled(true);
  frames(1);
  EXPECT_NEAR(hitZ(), 9.f, 1e-3f);
}

TEST_F(ChangeTracking, ASyncLooksOnlyAtCollidersThatMovedOrChanged) {
  // 60 still walls in 12 blocks, a kinematic car driving past and a zone.
  std::vector<GameObject*> blocks;
  for (int i = 0; i < 12; ++i) {
    GameObject* block = GameObject::Create("Block" + std::to_string(i));
    block->transform().setLocalPosition({i * 10.f, 0, 50});
    for (int k = 0; k < 5; ++k) {
      GameObject* wall = GameObject::Create("Wall" + std::to_string(k), block);
      wall->transform().setLocalPosition({0, 0, k * 3.f});
      wall->AddComponent<BoxCollider>();
    }
    blocks.push_back(block);
  }
  GameObject* zone = GameObject::Create("Zone");
  zone->AddComponent<BoxCollider>()->setIsTrigger(true);
  GameObject* car = GameObject::Create("Car");
  car->transform().setLocalPosition({-20, 0, 0});
  car->AddComponent<Rigidbody>()->setKinematic(true);
  GameObject::Create("Hull", car)->AddComponent<BoxCollider>();
  frames(2);

  PhysicsWorld& world = *PhysicsWorld::current();
  const auto visitsOver = [&](int n) {
    const uint64_t before = world.colliderVisits();
    for (int i = 0; i < n; ++i) {
      car->transform().setLocalPosition(car->transform().localPosition() + Vec3(0, 0, 0.2f));
      frames(1);
      Physics::SyncTransforms();
      hitZ();
    }
    return world.colliderVisits() - before;
  };
  const int syncsBefore = world.syncCount();
  EXPECT_EQ(visitsOver(30), 0u) << "nothing but the car moved";
  EXPECT_GT(world.syncCount(), syncsBefore + 30);

  blocks[3]->transform().setLocalPosition({30, 0, 51});
  EXPECT_EQ(visitsOver(1), 5u) << "one block of five walls moved once";
  blocks[4]->transform().setLocalPosition({40, 0, 51});
  blocks[4]->transform().setLocalRotation(quatFromEuler({0, 10, 0}));
  EXPECT_EQ(visitsOver(3), 5u) << "moved twice before one step, then still";
  zone->GetComponent<BoxCollider>()->setSize({3, 3, 3});
  EXPECT_EQ(visitsOver(1), 1u) << "one zone grew";
}

TEST_F(ChangeTracking, ASyncLooksOnlyAtBodiesThatMovedOrChanged) {
  // 40 kinematic cars in a row along x, the first ten in one convoy.
  GameObject* convoy = GameObject::Create("Convoy");
  std::vector<GameObject*> cars;
  for (int i = 0; i < 40; ++i) {
    GameObject* car = GameObject::Create("Car" + std::to_string(i), i < 10 ? convoy : nullptr);
    car->transform().setLocalPosition({i * 5.f, 0, 0});
    car->AddComponent<Rigidbody>()->setKinematic(true);
    GameObject::Create("Hull", car)->AddComponent<BoxCollider>();
    cars.push_back(car);
  }
  frames(2);
  PhysicsWorld& world = *PhysicsWorld::current();
  const auto visitsOver = [&](int n, const std::function<void()>& change) {
    const uint64_t before = world.bodyVisits();
    for (int i = 0; i < n; ++i) {
      change();
      frames(1);
      Physics::SyncTransforms();
    }
    return world.bodyVisits() - before;
  };
  const auto nudge = [](GameObject* g) {
    g->transform().setLocalPosition(g->transform().localPosition() + Vec3(0, 0, 0.2f));
  };
  EXPECT_EQ(visitsOver(30, [] {}), 0u) << "nothing moved";
  EXPECT_EQ(visitsOver(5, [&] { nudge(cars[20]); }), 5u) << "one car, once a step";
  EXPECT_EQ(visitsOver(1, [&] { nudge(convoy); }), 10u) << "the convoy of ten moved together";
  cars[30]->GetComponentInChildren<BoxCollider>()->setSize({2, 2, 2});
  EXPECT_EQ(visitsOver(1, [] {}), 1u) << "one car's hull grew";

  // A car leaving the row moves the later ones down a place in the world's
  // list: the one moved next is still the one that reaches Bullet.
  Destroy(cars[5]);
  frames(1);
  cars[39]->transform().setPosition({0, 0, 30});
  EXPECT_EQ(visitsOver(1, [] {}), 1u);
  EXPECT_NEAR(hitZ(), 29.5f, 1e-3f) << "the last car stands where it was put";
}

}  // namespace
}  // namespace cb::test
