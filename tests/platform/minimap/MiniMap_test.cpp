// The minimap follows its target from above, turns with its heading, and is
// drawn only while its canvas is enabled.
#include <gtest/gtest.h>

#include "platform/minimap/MiniMap.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Steps the scene and checks the map camera's pose, its switching by the canvas, and the marker
// discs. The constructor puts a Camera and a MiniMap on one object with the canvas as its child,
// and leaves the target for a test to set. Tests change the scene, run frames(), then read the
// result.
class MiniMapTest : public EngineTest {
 protected:
  MiniMapTest() {
    bus = GameObject::Create("Bus");
    GameObject* m = GameObject::Create("MiniMap");
    cam = m->AddComponent<Camera>();
    map = m->AddComponent<MiniMap>();
    map->height = 100.f;
    canvas = GameObject::Create("Canvas", m)->AddComponent<MiniMapCanvas>();
  }
  GameObject* bus = nullptr;
  Camera* cam = nullptr;
  MiniMap* map = nullptr;
  MiniMapCanvas* canvas = nullptr;
};

TEST_F(MiniMapTest, FollowsTheTargetFromAboveAndTurnsWithIt) {
  map->target = bus;
  struct Case {
    Vec3 pos;
    float yaw;
  } cases[] = {{{0, 0, 0}, 0}, {{30, 2, -40}, 90}, {{-5, 0, 12}, 180}};
  for (const Case& c : cases) {
    bus->transform().setPosition(c.pos);
    bus->transform().setEulerAngles({0, c.yaw, 0});
    frames(1);
    const Vec3 p = map->transform().position();
    EXPECT_NEAR(p.x, c.pos.x, 1e-3);
    EXPECT_NEAR(p.z, c.pos.z, 1e-3);
    // The height is added to the target's own y: the second case, at y = 2, expects the map at
    // 102.
    EXPECT_NEAR(p.y, c.pos.y + 100.f, 1e-3);
    EXPECT_NEAR(map->transform().forward().y, -1.f, 1e-3) << "looks straight down";
    // The bus's heading is the top of the map.
    const Vec3 up = map->transform().up();
    const Vec3 heading = bus->transform().forward();
    // Looking straight down leaves up horizontal, so x and z hold its whole length. The dot
    // product reaches 1 only when both unit vectors point the same way; a quarter turn off gives
    // 0.
    EXPECT_NEAR(up.x * heading.x + up.z * heading.z, 1.f, 1e-3) << c.yaw;
  }
}

TEST_F(MiniMapTest, CanvasSwitchesTheMapCamera) {
  frames(1);
  EXPECT_TRUE(map->drawn());
  EXPECT_TRUE(cam->enabled());
  EXPECT_TRUE(cam->orthographic);
  canvas->setEnabled(false);
  frames(1);
  EXPECT_FALSE(map->drawn());
  EXPECT_FALSE(cam->enabled());
  canvas->setEnabled(true);
  frames(1);
  EXPECT_TRUE(cam->enabled());
}

TEST_F(MiniMapTest, MarkersSitOnTheMarkerLayer) {
  GameObject* stop = GameObject::Create("Stop");
  stop->AddComponent<MiniMapMarker>()->size = 10.f;
  frames(1);
  ASSERT_EQ(stop->childCount(), 1u);
  GameObject* disc = stop->child(0);
  EXPECT_EQ(disc->layer, MiniMap::kMarkerLayer);
  ASSERT_NE(disc->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_FLOAT_EQ(disc->transform().localScale().x, 10.f);
}

}  // namespace
}  // namespace cb::test
