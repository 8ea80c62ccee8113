// The minimap follows its target from above, turns with its heading, and is
// drawn only while its canvas is enabled, with a frame round it then.
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/minimap/MiniMap.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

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
    EXPECT_NEAR(p.y, c.pos.y + 100.f, 1e-3);
    EXPECT_NEAR(map->transform().forward().y, -1.f, 1e-3) << "looks straight down";
    // The bus's heading is the top of the map.
    const Vec3 up = map->transform().up();
    const Vec3 heading = bus->transform().forward();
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

// While the map is drawn four bars frame its viewport from outside, at any
// screen size; none covers the map, and no frame stays when the map goes.
TEST_F(MiniMapTest, AFrameRoundTheViewportWhileTheMapIsDrawn) {
  cam->rect = {0.78f, 0.53f, 0.2f, 0.36f};
  for (auto [w, h] : {std::pair{1280, 720}, {800, 600}}) {
    SCOPED_TRACE(w);
    Screen::width = w;
    Screen::height = h;
    frames(1);
    auto bars = [&] {
      std::vector<Rect> out;
      for (const UiDrawCmd& c : engine->system<UiSystem>()->immediate().cmds)
        if (c.kind == UiDrawCmd::Kind::Quad && c.color == map->frameColor) out.push_back(Rect::MinMax(c.corner[0], c.corner[2]));
      return out;
    };
    // The viewport in the draw list's pixels (origin bottom-left).
    const Rect view{0.78f * w, 0.53f * h, 0.2f * w, 0.36f * h};
    const auto drawn = bars();
    ASSERT_EQ(drawn.size(), 4u);
    Vec2 mn(1e9f, 1e9f), mx(-1e9f, -1e9f);
    for (const Rect& b : drawn) {
      const float overlapW = std::min(b.xMax(), view.xMax()) - std::max(b.x, view.x);
      const float overlapH = std::min(b.yMax(), view.yMax()) - std::max(b.y, view.y);
      EXPECT_FALSE(overlapW > 0.01f && overlapH > 0.01f) << "a bar covers the map";
      mn = glm::min(mn, Vec2(b.x, b.y));
      mx = glm::max(mx, Vec2(b.xMax(), b.yMax()));
    }
    const float width = map->frameWidth * static_cast<float>(h) / 720.f;
    EXPECT_NEAR(mn.x, view.x - width, 0.01f);
    EXPECT_NEAR(mn.y, view.y - width, 0.01f);
    EXPECT_NEAR(mx.x, view.xMax() + width, 0.01f);
    EXPECT_NEAR(mx.y, view.yMax() + width, 0.01f);
    canvas->setEnabled(false);
    frames(1);
    EXPECT_TRUE(bars().empty()) << "no frame without the map";
    canvas->setEnabled(true);
  }
}

TEST_F(MiniMapTest, MarkersSitOnTheMarkerLayer) {
  GameObject* stop = GameObject::Create("Stop");
  stop->AddComponent<MiniMapMarker>()->size = 10.f;
  frames(1);
  ASSERT_EQ(stop->childCount(), 1u);
  GameObject* disc = stop->child(0);
  EXPECT_EQ(disc->layer, MiniMap::kMarkerLayer);
  ASSERT_NE(disc->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_FLOAT_EQ(disc->transform().localScale.x, 10.f);
}

}  // namespace
}  // namespace cb::test
