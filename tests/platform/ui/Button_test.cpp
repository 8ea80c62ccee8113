// Buttons, the event system's routing and the canvas layout.
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace cb::test {
namespace {

// A 200x100 button whose lower-left corner is at (100, 100) at 1280x720.
std::string button(const std::string& name, bool interactable, const std::string& extra = "") {
  // The rectangle spans x 100 to 300 and y 100 to 200, which the test coordinates in this file
  // rely on. The text in extra lands inside the components array, right after the Button entry, so
  // a non-empty value must begin with a comma to keep the JSON valid.
  return R"({"name": ")" + name + R"(", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [200, 100]}},
    {"type": "Image", "fields": {"color": "#20a040"}},
    {"type": "Button", "fields": {"interactable": )" +
         std::string(interactable ? "true" : "false") + R"(,
       "onClick": [{"target": "Recorder", "component": "UiRecorder", "method": "Hit"}],
       "onPointerDown": [{"target": "Recorder", "component": "UiRecorder", "method": "Down"}],
       "onPointerUp": [{"target": "Recorder", "component": "UiRecorder", "method": "Up"}]}})" +
         extra + "]}";
}

// One press and release pair, with the calls the recorder must hold afterwards, in order. An empty
// list means that no bound operation ran.
struct PressCase {
  const char* name;
  bool interactable;
  Vec2 pressAt, releaseAt;
  std::vector<std::string> expected;
};

class ButtonPress : public UiTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, FiresTheBoundOperations) {
  const PressCase& c = GetParam();
  loadCanvas("[" + button("Play", c.interactable) + "]");
  press(c.pressAt);
  release(c.releaseAt);
  EXPECT_EQ(recorder().calls, c.expected);
}

// Up comes before Hit, and a release outside still gives Up because the button had taken the
// press. A press that starts outside gives nothing, even when the release lands on the button.
// EdgePixel uses the two opposite corners, (100, 100) and (100 + 200, 100 + 100), so both ends of
// the rectangle count as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPress,
    ::testing::Values(PressCase{"ClickInside", true, {150, 150}, {160, 140}, {"Down", "Up", "Hit"}},
                      PressCase{"ReleasedOutside", true, {150, 150}, {600, 500}, {"Down", "Up"}},
                      PressCase{"PressedOutside", true, {50, 50}, {150, 150}, {}},
                      PressCase{"NotInteractable", false, {150, 150}, {150, 150}, {}},
                      PressCase{"EdgePixel", true, {100, 100}, {300, 200}, {"Down", "Up", "Hit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, TopMostGraphicTakesThePress) {
  // A panel drawn after the button covers its right half; a label (no
  // raycast target) over the left half lets touches through.
  loadCanvas("[" + button("Play", true) + R"(,
    {"name": "Cover", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [200, 50], "sizeDelta": [300, 300]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]},
    {"name": "Label", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [100, 100]}},
      {"type": "Text", "fields": {"text": "PLAY"}}]}])");
  // Cover spans x 200 to 500 and y 50 to 350, so this point lies in both Cover and the button.
  // Cover has no Button of its own, yet it still keeps the press from reaching the one beneath.
  tap({250, 150});
  EXPECT_TRUE(recorder().calls.empty());
  EXPECT_EQ(ui().raycast({250, 150}), GameObject::Find("Canvas/Cover"));
  // Left of Cover's edge at x 200, but inside the label's square.
  tap({150, 150});
  EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

TEST_F(UiTest, LockedCanvasGroupAndDisabledCanvasTakeNoClicks) {
  loadCanvas(R"([{"name": "Group", "components": [{"type": "CanvasGroup", "fields": {"interactable": false}}],
                  "children": [)" + button("Play", true) + "]}]");
  // The button's own interactable flag is true here, so the silence comes from the group above it.
  tap({150, 150});
  EXPECT_TRUE(recorder().calls.empty());

  // The group is unlocked before the canvas is disabled, leaving the canvas as the only thing that
  // can block the next tap.
  GameObject::Find("Canvas/Group")->GetComponent<CanvasGroup>()->interactable = true;
  GameObject::Find("Canvas")->GetComponent<Canvas>()->setEnabled(false);
  frames(1);
  tap({150, 150});
  EXPECT_TRUE(recorder().calls.empty());
  EXPECT_EQ(ui().raycast({150, 150}), nullptr);

  GameObject::Find("Canvas")->GetComponent<Canvas>()->setEnabled(true);
  frames(1);
  tap({150, 150});
  // The list was empty up to this tap, so the Hit can only come from it.
  EXPECT_EQ(recorder().calls.back(), "Hit");
}

TEST_F(UiTest, LayoutScalesWithTheScreen) {
  struct Size {
    int w, h;
    Rect expected;
  };
  // Reference 1280x720, matched half way between width and height.
  const Size sizes[] = {{1280, 720, {100, 100, 200, 100}},
                        {2560, 1440, {200, 200, 400, 200}},
                        {640, 360, {50, 50, 100, 50}}};
  loadCanvas("[" + button("Play", true) + R"(,
    {"name": "Corner", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "anchoredPosition": [-10, -10], "sizeDelta": [50, 50]}}]}])");
  for (const Size& s : sizes) {
    Screen::width = s.w;
    Screen::height = s.h;
    frames(1);
    auto* rt = GameObject::Find("Canvas/Play")->GetComponent<RectTransform>();
    EXPECT_EQ(rt->screenRect(), s.expected) << s.w << "x" << s.h;
    // One ratio serves both axes only because each listed size is 16:9. At 640x360 k is 0.5, so
    // the 10 unit margin becomes 5 pixels and the corner's right edge sits at 635. A size of
    // another shape would need the blended scale here.
    const float k = s.w / 1280.f;
    const Rect corner = GameObject::Find("Canvas/Corner")->GetComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(corner.xMax(), s.w - 10 * k);
    EXPECT_FLOAT_EQ(corner.yMax(), s.h - 10 * k);
    tap(s.expected.center());
    EXPECT_EQ(recorder().calls.back(), "Hit");
  }
  // The screen size is shared state that outlives the test, so the 1280x720 that the other tests'
  // coordinates assume is put back.
  Screen::width = 1280;
  Screen::height = 720;
}

// Inner's offset is scaled along with its size: Box starts at (540, 310), 20 * 0.5 = 10 is added
// on each axis, and 40 * 0.5 gives the side of 20.
TEST_F(UiTest, ScaledObjectShrinksAboutItsPivot) {
  loadCanvas(R"([{"name": "Box", "scale": [0.5, 0.5, 1], "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 200]}},
      {"type": "Image"}],
    "children": [{"name": "Inner", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [20, 20], "sizeDelta": [40, 40]}}]}]}])");
  // Centred at (640, 360): 400x200 halved about the centre.
  EXPECT_EQ(GameObject::Find("Canvas/Box")->GetComponent<RectTransform>()->screenRect(), Rect(540, 310, 200, 100));
  // Children shrink with their parent.
  EXPECT_EQ(GameObject::Find("Canvas/Box/Inner")->GetComponent<RectTransform>()->screenRect(),
            Rect(550, 320, 20, 20));
}

TEST_F(UiTest, TransparentPixelsIgnoreTouchesAboveTheThreshold) {
  // Left half clear, right half opaque.
  auto tex = std::make_shared<Texture2D>();
  tex->name = "ui_test_half";
  tex->width = 2;
  tex->height = 1;
  // Four bytes per pixel with alpha last: 0 for the left pixel, 255 for the right. Stretched over
  // the button, they meet at x 200, so the taps at x 150 and x 250 fall on different pixels.
  tex->rgba = {255, 255, 255, 0, 255, 255, 255, 255};
  Texture2D::put(tex);
  loadCanvas("[" + button("Play", true) + "]");
  auto* image = GameObject::Find("Canvas/Play")->GetComponent<Image>();
  // The sprite is looked up by name, so this must match the name given to the texture above.
  image->sprite = "ui_test_half";
  image->alphaHitTestMinimumThreshold = 0.5f;
  tap({150, 150});
  EXPECT_TRUE(recorder().calls.empty());
  tap({250, 150});
  EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

TEST_F(UiTest, ButtonDeactivatedWhileHeldFiresNoClick) {
  loadCanvas("[" + button("Play", true) + "]");
  press({150, 150});
  GameObject::Find("Canvas/Play")->SetActive(false);
  release({150, 150});
  // Down is still paired with Up after the deactivation; only the click is dropped.
  EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Down", "Up"}));
}

}  // namespace
}  // namespace cb::test
