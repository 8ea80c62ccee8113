// Ray casts answered by the world's own walk of its shapes against the same
// casts answered by Bullet's rayTest, over grids of rays through a small
// scene of every kind of shape a collider makes: plain, turned and stretched
// boxes, a ball, a capsule, a body whose compound holds all three, a walking
// character, a trigger in the way and a fence on a layer of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/TestRay.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

constexpr int kFenceLayer = 8;

class RayQueryTest : public EngineTest {
 protected:
  GameObject* place(const std::string& name, Vec3 pos, Vec3 euler = {0, 0, 0}, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().setLocalPosition(pos);
    g->transform().setLocalRotation(quatFromEuler(euler));
    return g;
  }
  BoxCollider* box(const std::string& name, Vec3 pos, Vec3 size, Vec3 euler = {0, 0, 0},
                   GameObject* parent = nullptr) {
    auto* c = place(name, pos, euler, parent)->AddComponent<BoxCollider>();
    c->setSize(size);
    return c;
  }
  void ball(const std::string& name, Vec3 pos, float radius, GameObject* parent = nullptr) {
    place(name, pos, {0, 0, 0}, parent)->AddComponent<SphereCollider>()->setRadius(radius);
  }
  void pill(const std::string& name, Vec3 pos, float radius, float height, Vec3 euler, GameObject* parent = nullptr) {
    auto* c = place(name, pos, euler, parent)->AddComponent<CapsuleCollider>();
    c->setRadius(radius);
    c->setHeight(height);
  }

  void buildScene() {
    box("Road", {0, -1.5f, 0}, {14, 1, 14});
    box("Plain", {-3, 0, 0}, {2, 2, 2});
    box("Turned", {0, 0.5f, 0}, {1.5f, 3, 1}, {20, 35, 10});
    BoxCollider* stretched = box("Stretched", {3, 0, 1}, {1, 1, 1}, {0, 60, 0});
    stretched->transform().setLocalScale({2, 0.5f, 1});
    stretched->setCenter({0.2f, 0.3f, 0});
    ball("Ball", {-2, 2.5f, 3}, 0.8f);
    pill("Pill", {2.5f, 2.5f, -2}, 0.4f, 2, {0, 0, 70});
    GameObject* bus = place("Bus", {0, 2.5f, 3.5f}, {0, 25, 0});
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->setKinematic(true);
    box("Hull", {0, 0, 0}, {2, 1, 3.5f}, {0, 0, 0}, bus);
    box("Roof", {0, 0.75f, 0.5f}, {1.6f, 0.5f, 2}, {0, 0, 10}, bus);
    ball("Lamp", {0.8f, 0.2f, 1.9f}, 0.3f, bus);
    pill("Post", {-0.8f, 0.6f, -1.5f}, 0.2f, 1.5f, {15, 0, 0}, bus);
    box("Zone", {0, 0, -3}, {10, 6, 1})->setIsTrigger(true);
    box("Fence", {0, 0, -4.5f}, {8, 4, 0.5f})->gameObject().layer = kFenceLayer;
    place("Walker", {-4.5f, -0.9f, -1.5f})->AddComponent<CharacterController>();
    frames(1);
  }

  /// Rays from the four sides and from above, straight and slanted, on grids
  /// offset from round numbers so that few graze an edge; and rays that
  /// start inside a shape.
  static std::vector<Ray> rays() {
    std::vector<Ray> out;
    const std::vector<Vec3> slants = {{0, 0, 1}, {0.31f, -0.12f, 1}, {-0.45f, 0.2f, 1}};
    for (float a = -5.93f; a < 6; a += 0.41f)
      for (float b = -1.37f; b < 4.6f; b += 0.43f)
        for (const Vec3& s : slants) {
          out.push_back({{a, b, -8}, s, 20});                    // from the fence's side
          out.push_back({{a, b, 8}, {-s.x, s.y, -s.z}, 20});     // from behind
          out.push_back({{8, b, a}, {-s.z, s.y, s.x}, 20});      // from the right
          out.push_back({{-8, b, a}, {s.z, s.y, -s.x}, 20});     // from the left
        }
    for (float x = -5.87f; x < 6; x += 0.37f)
      for (float z = -5.91f; z < 6; z += 0.39f) {
        out.push_back({{x, 8, z}, {0, -1, 0}, 20});
        out.push_back({{x, 8, z}, {0.2f, -1, 0.35f}, 20});
        out.push_back({{x, 8, z}, {0, -1, 0}, 6.3f});  // ends short of the road, inside some shapes
      }
    for (const Vec3& inside : {Vec3(-3, 0, 0), Vec3(0, 0.5f, 0), Vec3(-2, 2.5f, 3), Vec3(2.5f, 2.5f, -2),
                               Vec3(0, 2.5f, 3.5f), Vec3(0, -1.5f, 0)})
      for (const Vec3& d : {Vec3(1, 0, 0), Vec3(-1, 0.2f, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0.3f, 0.1f, -1)})
        out.push_back({inside, d, 20});
    return out;
  }
};

/// The signed distance of `p` from the shape collider `c` makes (its fields
/// with its object's pose and scale): negative inside.
float signedDistance(const Collider& c, const Vec3& p) {
  const Transform& t = c.transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  const Vec3 l = glm::inverse(t.rotation()) * (p - t.position()) - c.center() * t.lossyScale();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    const Vec3 q = glm::abs(l) - b->size() * scale * 0.5f;
    return glm::length(glm::max(q, Vec3(0))) + std::min(std::max({q.x, q.y, q.z}), 0.f);
  }
  if (auto* s = dynamic_cast<const SphereCollider*>(&c))
    return glm::length(l) - s->radius() * std::max({scale.x, scale.y, scale.z});
  if (auto* w = dynamic_cast<const CharacterController*>(&c)) {
    const float half = std::max(0.f, w->height - 2 * w->radius) * 0.5f;
    return glm::length(l - Vec3(0, std::clamp(l.y, -half, half), 0)) - w->radius;
  }
  auto& cap = dynamic_cast<const CapsuleCollider&>(c);
  const float r = cap.radius() * std::max(scale.x, scale.z);
  const float half = std::max(2 * r, cap.height() * scale.y) * 0.5f - r;
  return glm::length(l - Vec3(0, std::clamp(l.y, -half, half), 0)) - r;
}

/// The outward surface normal of `c` nearest `p` (the signed distance's gradient just outside).
Vec3 surfaceNormal(const Collider& c, const Vec3& p) {
  constexpr float e = 1e-3f;
  Vec3 g;
  for (int i = 0; i < 3; ++i) {
    Vec3 d(0);
    d[i] = e;
    g[i] = signedDistance(c, p + d) - signedDistance(c, p - d);
  }
  return glm::normalize(g);
}

/// Whether rays 3 cm to either side of `r` hit what it hits on the same
/// face (or all miss): away from every edge and outline, where Bullet's cast
/// of a point, which counts a ray passing within about a centimetre of a
/// shape as a hit, must agree with the exact answer.
bool clearOfEdges(PhysicsWorld& world, const Ray& r, int mask, bool got, const RaycastHit& hit) {
  const Vec3 d = glm::normalize(r.dir);
  const Vec3 u = glm::normalize(glm::cross(d, std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
  const Vec3 v = glm::cross(d, u);
  for (const Vec3& side : {u, -u, v, -v}) {
    RaycastHit h;
    const bool g = world.raycast(r.from + side * 0.03f, r.dir, r.reach, mask, &h);
    if (g != got) return false;
    if (g && (h.collider != hit.collider || glm::dot(h.normal, hit.normal) < 0.999f)) return false;
  }
  return true;
}

TEST_F(RayQueryTest, FindsWhatBulletFindsOverGridsOfRays) {
  buildScene();
  PhysicsWorld* world = PhysicsWorld::current();
  ASSERT_NE(world, nullptr);
  const std::vector<Ray> grid = rays();
  for (const int mask : {Physics::kAllLayers, ~(1 << kFenceLayer), 1 << kFenceLayer}) {
    SCOPED_TRACE("layer mask " + std::to_string(mask));
    int hits = 0, grazing = 0;
    for (const Ray& r : grid) {
      RaycastHit fast, slow;
      const bool gotFast = world->raycast(r.from, r.dir, r.reach, mask, &fast);
      const bool gotSlow = world->bulletRaycast(r.from, r.dir, r.reach, mask, &slow);
      const std::string ray = fmt(r);
      if (gotFast) {
        ++hits;
        // Exact: on the surface of what it names, at the distance it gives.
        EXPECT_LT(std::fabs(signedDistance(*fast.collider, fast.point)), 1e-3f) << ray << " " << fast.gameObject()->name;
        EXPECT_NEAR(glm::length(fast.point - r.from), fast.distance, 1e-3f) << ray;
        EXPECT_EQ(fast.rigidbody, fast.collider->attachedRigidbody());
        EXPECT_TRUE(fast.collider->gameObject().layer == kFenceLayer ? mask & (1 << kFenceLayer) : mask & 1) << ray;
        EXPECT_FALSE(fast.collider->isTrigger()) << ray;
      }
      if (!clearOfEdges(*world, r, mask, gotFast, fast)) {
        ++grazing;
        continue;
      }
      ASSERT_EQ(gotFast, gotSlow) << ray << (gotSlow ? " Bullet hits " + slow.gameObject()->name : "");
      if (!gotFast) continue;
      ASSERT_EQ(fast.collider, slow.collider) << ray << ": " << fast.gameObject()->name << " at " << fast.distance
                                              << ", Bullet " << slow.gameObject()->name << " at " << slow.distance;
      EXPECT_EQ(fast.rigidbody, slow.rigidbody);
      const Vec3 n = surfaceNormal(*fast.collider, fast.point + fast.normal * 0.005f);
      EXPECT_GT(glm::dot(fast.normal, n), 0.999f) << ray;
      // Bullet's cast of a point stops once within a centimetre of the
      // surface: short of the exact hit by up to that much across it, and
      // with a normal off by up to some ten degrees.
      const float across = -glm::dot(glm::normalize(r.dir), n);
      EXPECT_GT(slow.distance, fast.distance - 0.011f / across) << ray;
      EXPECT_LT(slow.distance, fast.distance + 1e-3f) << ray;
      EXPECT_GT(glm::dot(fast.normal, slow.normal), 0.97f) << ray;
    }
    EXPECT_GT(hits, static_cast<int>(grid.size()) / 10);  // the grids really cross the scene
    EXPECT_LT(grazing, static_cast<int>(grid.size()) / 10);
  }
}

}  // namespace
}  // namespace cb::test
