// Ray casts through the world's tree of its still scenery give the very
// answers of the walk of Bullet's own two trees (collider, distance, normal,
// bit for bit), on a street of walls, posts, balls and overlapping road slabs
// (whose tops tie exactly under a ray from above), while the scenery rests,
// and after walls are added, moved, switched off and destroyed, for short
// rays (met through the tree's ground cells) and long ones; the tree is
// made again only when the still solids change, not for zones switched on
// and off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/TestRay.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class StillTreeTest : public EngineTest {
 protected:
  GameObject* box(const std::string& name, Vec3 pos, Vec3 size, float yaw = 0) {
    GameObject* g = GameObject::Create(name);
    g->transform().setPosition(pos);
    g->transform().setRotation(quatFromEuler({0, yaw, 0}));
    g->AddComponent<BoxCollider>()->setSize(size);
    return g;
  }

  /// A street along z: overlapping road slabs whose tops lie in one plane,
  /// kerbs, walls and posts beside it, a ball, a capsule, a zone across it
  /// and a kinematic car on it.
  void buildStreet() {
    for (int i = 0; i < 6; ++i) box("Slab" + std::to_string(i), {0, -0.5f, float(i * 8)}, {10, 1, 10});
    box("SlabAcross", {2, -0.5f, 20}, {10, 1, 10}, 90);
    for (const float side : {-5.5f, 5.5f}) {
      box("Kerb" + std::to_string(int(side)), {side, 0.1f, 20}, {1, 0.2f, 48});
      for (int i = 0; i < 4; ++i) box("Wall" + std::to_string(int(side)) + std::to_string(i), {side * 2, 3, float(i * 12)}, {8, 6, 10}, 5.f * i);
      box("Post" + std::to_string(int(side)), {side * 0.9f, 1.5f, 30}, {0.3f, 3, 0.3f});
    }
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().setPosition({1.5f, 1, 14});
    ball->AddComponent<SphereCollider>()->setRadius(0.6f);
    GameObject* pill = GameObject::Create("Pill");
    pill->transform().setPosition({-2, 1, 26});
    pill->AddComponent<CapsuleCollider>()->setRadius(0.4f);
    zone = box("Zone", {0, 2, 18}, {10, 4, 2});
    zone->GetComponent<BoxCollider>()->setIsTrigger(true);
    car = GameObject::Create("Car");
    car->transform().setPosition({1, 0.8f, 5});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->setKinematic(true);
    car->AddComponent<BoxCollider>()->setSize({1.8f, 1.4f, 4});
    frames(6);  // the scenery rests into Bullet's fixed set
  }

  /// Look-ahead rays along the street a unit above it, rays from above onto
  /// the slabs (many on their overlaps, tying exactly), slanted rays across.
  static std::vector<Ray> rays() {
    std::vector<Ray> out;
    for (float x = -4.5f; x <= 4.5f; x += 0.75f)
      for (float z = -3.f; z < 44; z += 2.5f) {
        out.push_back({{x, 1, z}, {0, 0, 1}, 5});
        out.push_back({{x, 1, z}, {0, 0, -1}, 5});
        out.push_back({{x, 1, z}, {1, 0, 0.2f}, 12});
        out.push_back({{x, 1, z}, {-1, 0.1f, -0.3f}, 12});
        out.push_back({{x, 8, z}, {0, -1, 0}, 20});
        out.push_back({{x, 8, z + 0.5f}, {0, -1, 0}, 20});
        out.push_back({{x, 8, z}, {0.3f, -1, 0.1f}, 20});
      }
    // Long rays (answered from the tree, not the ground cells): down the
    // street, across it from outside, slanting down its length.
    for (float x = -4.5f; x <= 4.5f; x += 0.5f) {
      out.push_back({{x, 1, -20}, {0, 0, 1}, 80});
      out.push_back({{x, 0.5f, 70}, {0, 0.01f, -1}, 90});
      out.push_back({{x, 9, -10}, {0.05f, -0.2f, 1}, 60});
    }
    for (float z = -1.f; z < 44; z += 1.5f) {
      out.push_back({{-40, 1, z}, {1, 0, 0}, 80});
      out.push_back({{-40, 2.5f, z}, {1, -0.05f, 0.02f}, 30});  // short, beside everything
    }
    return out;
  }

  /// Casts every ray through the still tree and through Bullet's two trees:
  /// the answers must be the same, bit for bit. Returns the hits by collider name.
  std::vector<std::string> castBoth(const std::vector<Ray>& grid) {
    PhysicsWorld* w = PhysicsWorld::current();
    std::vector<std::string> names;
    for (const Ray& r : grid) {
      RaycastHit tree, plain;
      w->setStillTree(true);
      const bool a = w->raycast(r.from, r.dir, r.reach, Physics::kAllLayers, &tree);
      w->setStillTree(false);
      const bool b = w->raycast(r.from, r.dir, r.reach, Physics::kAllLayers, &plain);
      w->setStillTree(true);
      EXPECT_EQ(a, b) << fmt(r);
      if (!a || !b) {
        names.emplace_back();
        continue;
      }
      EXPECT_EQ(tree.collider, plain.collider)
          << fmt(r) << ": " << tree.gameObject()->name << ", Bullet's trees " << plain.gameObject()->name;
      EXPECT_EQ(tree.distance, plain.distance) << fmt(r);
      EXPECT_TRUE(sameBits(tree.point, plain.point) && sameBits(tree.normal, plain.normal)) << fmt(r);
      names.push_back(tree.gameObject()->name);
    }
    return names;
  }

  static int count(const std::vector<std::string>& names, const std::string& name) {
    int n = 0;
    for (const auto& s : names) n += s == name;
    return n;
  }

  GameObject* zone = nullptr;
  GameObject* car = nullptr;
};

TEST_F(StillTreeTest, GivesTheAnswersOfBulletsTreesOnARestingStreet) {
  buildStreet();
  const std::vector<std::string> names = castBoth(rays());
  // The grid reaches walls, posts, the ball and the car, and the slabs' overlaps.
  for (const char* n : {"Wall-50", "Wall50", "Post-5", "Ball", "Pill", "Car", "Kerb5", "Slab2", "SlabAcross"})
    EXPECT_GT(count(names, n), 0) << n;
  EXPECT_EQ(count(names, "Zone"), 0);
}

TEST_F(StillTreeTest, FollowsWallsAddedMovedSwitchedOffAndDestroyed) {
  buildStreet();
  PhysicsWorld* w = PhysicsWorld::current();
  const std::vector<Ray> grid = rays();
  castBoth(grid);
  const uint64_t built = w->stillTreeBuilds();
  const Ray ahead{{0, 1, 33}, {0, 0, 1}, 5};  // clear road ahead
  auto hitAhead = [&]() -> std::string {
    RaycastHit h;
    return w->raycast(ahead.from, ahead.dir, ahead.reach, Physics::kAllLayers, &h) ? h.gameObject()->name : "";
  };
  ASSERT_EQ(hitAhead(), "");

  // Casts, frames and a zone switched off and on again leave the tree as it is.
  frames(3);
  castBoth(grid);
  zone->SetActive(false);
  frames(4);
  castBoth(grid);
  zone->SetActive(true);
  frames(4);
  castBoth(grid);
  EXPECT_EQ(w->stillTreeBuilds(), built);

  // A new wall across the road: met while it is new, and once it rests.
  GameObject* barrier = box("Barrier", {0, 1, 36}, {10, 2, 0.5f});
  frames(1);
  EXPECT_EQ(hitAhead(), "Barrier");
  frames(4);
  EXPECT_EQ(hitAhead(), "Barrier");
  castBoth(grid);
  EXPECT_GT(w->stillTreeBuilds(), built);

  // Moved further on, past the ray's reach, and back nearer.
  barrier->transform().setPosition({0, 1, 40});
  Physics::SyncTransforms();  // casts between frames see the scene as the last sync left it
  EXPECT_EQ(hitAhead(), "");
  frames(4);
  EXPECT_EQ(hitAhead(), "");
  castBoth(grid);
  barrier->transform().setPosition({0, 1, 35});
  frames(4);
  EXPECT_EQ(hitAhead(), "Barrier");
  castBoth(grid);

  // Switched off, then on, then destroyed.
  barrier->GetComponent<BoxCollider>()->setEnabled(false);
  frames(1);
  EXPECT_EQ(hitAhead(), "");
  frames(4);
  EXPECT_EQ(hitAhead(), "");
  castBoth(grid);
  barrier->GetComponent<BoxCollider>()->setEnabled(true);
  frames(4);
  EXPECT_EQ(hitAhead(), "Barrier");
  DestroyImmediate(barrier);
  EXPECT_EQ(hitAhead(), "");
  frames(4);
  EXPECT_EQ(hitAhead(), "");
  castBoth(grid);
}

}  // namespace
}  // namespace cb::test
