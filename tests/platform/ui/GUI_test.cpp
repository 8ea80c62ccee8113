// The immediate-mode pass: buttons by pointer, the rotated drawing matrix.
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/ui/GUI.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace cb::test {
namespace {

// Draws a wheel texture turned by `angle` and a button, as the steering
// wheel and the LOD viewer do; remembers what the button returned.
class GuiProbe : public Component {
 public:
  float angle = 0;
  int clicks = 0;
  void OnGUI() override {
    const glm::mat3 saved = GUI::matrix();
    GUIUtility::RotateAroundPivot(angle, {200, 200});
    GUI::DrawTexture(Rect(150, 150, 100, 100), "wheel");
    GUI::setMatrix(saved);
    // Top-left origin: 40 px from the top of a 720 px screen.
    if (GUI::Button(Rect(10, 40, 200, 60), "Next")) ++clicks;
  }
};

TEST_F(UiTest, GuiButtonClicksOnReleaseOverIt) {
  auto* probe = GameObject::Create("Probe")->AddComponent<GuiProbe>();
  frames(1);
  // Screen point of the button's centre: x 110, y 720 - 70.
  const Vec2 at{110, 650};
  press(at);
  EXPECT_EQ(probe->clicks, 0);
  release(at);
  EXPECT_EQ(probe->clicks, 1);
  press(at);
  release({600, 300});  // released elsewhere
  press({600, 300});
  release(at);          // pressed elsewhere
  EXPECT_EQ(probe->clicks, 1);
}

TEST_F(UiTest, RotateAroundPivotTurnsTheDrawingClockwise) {
  auto* probe = GameObject::Create("Probe")->AddComponent<GuiProbe>();
  probe->angle = 90;
  frames(1);
  const UiDrawList& gui = ui().immediate();
  ASSERT_GE(gui.cmds.size(), 1u);
  const UiDrawCmd& wheel = gui.cmds[0];
  EXPECT_EQ(wheel.texture, "wheel");
  // The texture's top-left corner (150, 150) turns a quarter clockwise about
  // (200, 200) to (250, 150) in GUI pixels, i.e. (250, 570) on screen.
  EXPECT_NEAR(wheel.corner[3].x, 250.f, 1e-3f);
  EXPECT_NEAR(wheel.corner[3].y, 720.f - 150.f, 1e-3f);
  // The matrix was restored: the button is upright.
  const UiDrawCmd& btn = gui.cmds[1];
  EXPECT_NEAR(btn.corner[0].x, 10.f, 1e-3f);
  EXPECT_NEAR(btn.corner[0].y, 720.f - 100.f, 1e-3f);
}

}  // namespace
}  // namespace cb::test
