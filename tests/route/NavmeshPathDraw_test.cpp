// The guidance line over a real navigation mesh built from road boxes.
#include "route/NavmeshPathDraw.h"

#include <gtest/gtest.h>

#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

class GuidanceTest : public RouteTest {
 protected:
  void SetUp() override {
    // An L of roads on layer 3 (the ground layer), top at y = 0.
    GameObject* roads = GameObject::Create("Roads");
    roads->AddComponent<NavMeshSurface>();
    road(roads, {0, -0.25f, 30}, {8, 0.5f, 68});
    road(roads, {30, -0.25f, 60}, {68, 0.5f, 8});
    goal = GameObject::Create("Goal");
    goal->transform().setPosition({55, 3, 60});  // a marker above the road, not on the ground layer
    bus = GameObject::Create("BusLine");
    bus->transform().setPosition({0, 2, 2});
  }
  void road(GameObject* parent, Vec3 at, Vec3 size) {
    GameObject* r = GameObject::Create("Road", parent);
    r->layer = 3;
    r->transform().setLocalPosition(at);
    r->transform().setLocalScale(size);
    r->AddComponent<MeshRenderer>()->mesh = "box";
    addBox(r, {1, 1, 1}, false);
  }
  NavmeshPathDraw* line(bool recalc) {
    auto* d = new NavmeshPathDraw();
    d->destination = goal;
    d->recalculatePath = recalc;
    d->groundLayers = 1 << 3;
    bus->attach(std::unique_ptr<Component>(d), nullptr);
    return d;
  }
  LineRenderer* lr() const { return bus->GetComponent<LineRenderer>(); }
  GameObject* goal = nullptr;
  GameObject* bus = nullptr;
};

TEST_F(GuidanceTest, DrawsTheRoadWayAndFollowsTheBus) {
  NavmeshPathDraw* d = line(true);
  frames(1);
  ASSERT_GE(lr()->positionCount(), 3) << "the L needs a corner";
  EXPECT_NEAR(lr()->GetPosition(0).z, 2.f, 0.5f);
  EXPECT_NEAR(lr()->positions.back().x, 55.f, 0.5f);
  for (const Vec3& p : lr()->positions) EXPECT_NEAR(p.y, 0.2f, 0.3f) << "on the road, not at the marker's height";
  EXPECT_TRUE(lr()->material != nullptr) << "the default path material";
  EXPECT_EQ(NavmeshPathDraw::Instance.get(), d);
  bus->transform().setPosition({0, 2, 30});
  frames(6);  // > 0.1 s
  EXPECT_NEAR(lr()->GetPosition(0).z, 30.f, 0.5f);
}

TEST_F(GuidanceTest, WithoutRecalculationTheLineStaysAsFirstDrawn) {
  line(false);
  frames(1);
  const Vec3 first = lr()->GetPosition(0);
  bus->transform().setPosition({0, 2, 30});
  frames(30);
  EXPECT_EQ(lr()->GetPosition(0), first);
}

TEST_F(GuidanceTest, StopHidesTheLineUntilDrawnAgain) {
  NavmeshPathDraw* d = line(true);
  frames(1);
  d->Stop();
  frames(30);
  EXPECT_EQ(lr()->positionCount(), 0);
  d->Draw();
  EXPECT_GT(lr()->positionCount(), 0);
}

TEST_F(GuidanceTest, HeightComesFromTheGroundObjectUnderTheProbe) {
  NavmeshPathDraw* d = line(true);
  frames(1);
  ASSERT_GT(lr()->positionCount(), 0);
  // Off the ground layer the probe finds nothing and the marker's own height
  // (3 above the road) is used: the mesh is then out of reach below it.
  d->groundLayers = 1 << 7;
  goal->transform().setPosition({55, 30, 60});
  d->Draw();
  EXPECT_EQ(lr()->positionCount(), 0) << "a goal in the sky has no path";
  d->groundLayers = 1 << 3;
  d->Draw();
  EXPECT_GT(lr()->positionCount(), 0) << "the probe brings it down to the road";
}

// A run that draws nothing (headless) leaves the line as it was; the way is
// worked out, from where the bus is then, when someone reads it or as soon
// as drawing resumes.
TEST_F(GuidanceTest, WithoutDrawingTheWayWaitsUntilReadOrDrawn) {
  auto* rs = engine->system<RenderSystem>();
  ASSERT_NE(rs, nullptr);
  rs->buildDrawLists = false;
  NavmeshPathDraw* d = line(true);
  frames(10);
  EXPECT_EQ(lr()->positionCount(), 0) << "nothing laid while no one draws";
  EXPECT_TRUE(d->path().corners.size() >= 3) << "reading the way works it out";
  EXPECT_NEAR(d->path().corners.front().z, 2.f, 0.5f);
  bus->transform().setPosition({0, 2, 30});
  frames(10);
  EXPECT_NEAR(d->path().corners.front().z, 30.f, 0.5f) << "from where the bus is now";
  bus->transform().setPosition({0, 2, 20});
  frames(10);
  rs->buildDrawLists = true;
  frames(6);  // > 0.1 s: the next recalculation lays it
  ASSERT_GE(lr()->positionCount(), 3);
  EXPECT_NEAR(lr()->GetPosition(0).z, 20.f, 0.5f);
}

TEST_F(GuidanceTest, WithoutRecalculationAWaitingLineIsLaidWhenDrawingResumes) {
  auto* rs = engine->system<RenderSystem>();
  ASSERT_NE(rs, nullptr);
  rs->buildDrawLists = false;
  line(false);
  frames(5);
  EXPECT_EQ(lr()->positionCount(), 0);
  rs->buildDrawLists = true;
  frames(1);
  EXPECT_GE(lr()->positionCount(), 3);
}

}  // namespace
}  // namespace cb::test
