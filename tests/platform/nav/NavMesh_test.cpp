// The navigation mesh built from road boxes: paths follow the roads, stop at
// gaps, and the scene-level query finds the surface on its own.
#include "platform/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/EngineFixture.h"

namespace cb {
namespace {

Mat4 roadBox(Vec3 centre, Vec3 size) {
  return glm::scale(glm::translate(Mat4(1.f), centre), size);
}

// An L of two roads 8 wide: one along +Z from (0,0,0) to (0,0,60), one along
// +X from there to (60,0,60). A third, separate road lies far off.
NavGeometry lShapedRoads(bool withIsland) {
  NavGeometry g;
  g.addBoxTop(roadBox({0, -0.25f, 30}, {8, 0.5f, 68}));
  g.addBoxTop(roadBox({30, -0.25f, 60}, {68, 0.5f, 8}));
  if (withIsland) g.addBoxTop(roadBox({200, -0.25f, 0}, {8, 0.5f, 40}));
  return g;
}

float pathLength(const std::vector<Vec3>& c) {
  float len = 0;
  for (size_t i = 1; i < c.size(); ++i) len += glm::length(c[i] - c[i - 1]);
  return len;
}

TEST(NavMeshData, PathTurnsTheCornerAndStaysOnTheRoads) {
  NavMeshData nav;
  std::string error;
  ASSERT_TRUE(nav.build(lShapedRoads(false), {}, &error)) << error;
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({0, 0, 2}, {58, 0, 60}, corners));
  ASSERT_GE(corners.size(), 3u) << "an L needs a corner between its ends";
  EXPECT_NEAR(corners.front().x, 0, 0.5f);
  EXPECT_NEAR(corners.back().x, 58, 0.5f);
  // Every corner is on one of the two roads (inside their 8-unit width)…
  for (const Vec3& c : corners) {
    const bool onNorthRoad = std::abs(c.x) <= 4.f && c.z >= -4 && c.z <= 64;
    const bool onEastRoad = std::abs(c.z - 60) <= 4.f && c.x >= -4 && c.x <= 64;
    EXPECT_TRUE(onNorthRoad || onEastRoad) << c.x << ", " << c.z;
    // …and one cell above the road top (y = 0).
    EXPECT_NEAR(c.y, 0.2f, 0.25f);
  }
  // The cut across the empty corner would be ~82; the road way is ~116.
  EXPECT_GT(pathLength(corners), 100.f);
}

TEST(NavMeshData, UnconnectedOrOffMeshEndsGiveNoPath) {
  NavMeshData nav;
  ASSERT_TRUE(nav.build(lShapedRoads(true), {}));
  std::vector<Vec3> corners{{1, 2, 3}};
  struct Case {
    const char* what;
    Vec3 from, to;
  } cases[] = {
      {"to a road that does not connect", {0, 0, 2}, {200, 0, 0}},
      {"to a field far from any road", {0, 0, 2}, {100, 0, -100}},
      {"from high above the road", {0, 50, 2}, {0, 0, 40}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(nav.findPath(c.from, c.to, corners)) << c.what;
    EXPECT_TRUE(corners.empty()) << c.what;
  }
}

TEST(NavMeshData, BuildFailuresAreReported) {
  NavMeshData nav;
  std::string error;
  EXPECT_FALSE(nav.build({}, {}, &error));
  EXPECT_FALSE(error.empty());
  // A road narrower than the agent's two radii erodes away completely.
  NavGeometry thin;
  thin.addBoxTop(roadBox({0, 0, 0}, {0.6f, 0.5f, 30}));
  EXPECT_FALSE(nav.build(thin, {}, &error));
  EXPECT_FALSE(nav.ready());
  NavGeometry bad;
  bad.vertices = {{0, 0, 0}};
  bad.triangles = {0, 1, 2};
  EXPECT_FALSE(nav.build(bad, {}, &error));
}

TEST(NavMeshData, MirroredRoadPiecesAreStillWalkable) {
  NavGeometry g;
  // A negative scale flips the winding of the top face.
  g.addBoxTop(roadBox({0, 0, 0}, {-8, 0.5f, 40}));
  NavMeshData nav;
  ASSERT_TRUE(nav.build(g, {}));
  std::vector<Vec3> corners;
  EXPECT_TRUE(nav.findPath({0, 0.25f, -15}, {0, 0.25f, 15}, corners));
}

class NavSceneTest : public test::EngineTest {};

TEST_F(NavSceneTest, SurfaceCollectsItsRoadsOnFirstQuery) {
  GameObject* roads = GameObject::Create("Roads");
  roads->AddComponent<NavMeshSurface>();
  GameObject* a = GameObject::Create("RoadA", roads);
  a->transform().setLocalPosition({0, -0.25f, 30});
  a->transform().setLocalScale({8, 0.5f, 68});
  a->AddComponent<MeshRenderer>()->mesh = "box";
  // A decoration on another layer, filtered out below, would bridge the gap.
  GameObject* deco = GameObject::Create("Bridge", roads);
  deco->layer = 5;
  deco->transform().setLocalPosition({10, -0.25f, 60});
  deco->transform().setLocalScale({20, 0.5f, 8});
  deco->AddComponent<MeshRenderer>()->mesh = "box";
  GameObject* b = GameObject::Create("RoadB", roads);
  b->transform().setLocalPosition({40, -0.25f, 60});
  b->transform().setLocalScale({40, 0.5f, 8});
  b->AddComponent<MeshRenderer>()->mesh = "box";
  frames(1);

  NavMeshPath path;
  EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 2}, {55, 0, 60}, NavMeshAreas::AllAreas, path));
  EXPECT_FALSE(path.corners.empty());

  // Without layer 5 the two roads no longer meet.
  roads->GetComponent<NavMeshSurface>()->layerMask = 1;
  roads->GetComponent<NavMeshSurface>()->BuildNavMesh();
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 2}, {55, 0, 60}, NavMeshAreas::AllAreas, path));
  EXPECT_TRUE(path.corners.empty());

  // A surface that left the world is not asked.
  roads->SetActive(false);
  EXPECT_TRUE(NavMeshSurface::active().empty());
}

}  // namespace
}  // namespace cb
