// The UI pass lays the canvases out only when something that places a
// rectangle changed: each kind of change shows on the next frame (rectangles,
// touches, the draw list), and frames where nothing changed lay nothing out.
// Without a window the pass builds no draw commands at all.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace cb::test {
namespace {

// At 1280x720 (scale 1): a 200x100 panel with its lower-left corner at
// (100, 100), its label filling it and a hidden 50x50 badge at its
// lower-left; a 100x100 box at (600, 100); a 400-wide view at (100, 400)
// over 1200-wide content, with its bar; a slider.
const char* kFixture = R"([
  {"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [200, 100]}},
      {"type": "Image", "fields": {"color": [0.2, 0.6, 0.2, 1]}}],
    "children": [
      {"name": "Label", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Text", "fields": {"text": "GO"}}]},
      {"name": "Badge", "active": false, "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "sizeDelta": [50, 50]}},
          {"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]},
  {"name": "Box", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [600, 100], "sizeDelta": [100, 100]}},
      {"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]},
  {"name": "View", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 400], "sizeDelta": [400, 200]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.3]}},
      {"type": "ScrollRect", "fields": {"content": "Canvas/View/Content", "horizontalScrollbar": "Canvas/Bar"}}],
    "children": [{"name": "Content", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
           "sizeDelta": [1200, 0]}}]}]},
  {"name": "Bar", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 370], "sizeDelta": [400, 20]}},
      {"type": "Image"},
      {"type": "Scrollbar", "fields": {"handleRect": "Canvas/Bar/Handle"}}],
    "children": [{"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}},
                                                   {"type": "Image"}]}]},
  {"name": "Volume", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [800, 400], "sizeDelta": [300, 30]}},
      {"type": "Slider", "fields": {"value": 0.25, "fillRect": "Canvas/Volume/Fill"}}],
    "children": [{"name": "Fill", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}},
                                                 {"type": "Image"}]}]}])";

// Callers dereference the result at once, so the path has to name an object that is in the scene
// at that moment. The Badge starts inactive and is fetched with findChild on its parent instead.
GameObject* at(const std::string& path) { return GameObject::Find(path); }
RectTransform* rectOf(const std::string& path) { return at(path)->GetComponent<RectTransform>(); }
// Values are screen pixels with y growing upwards, after the canvas scale. The panel's sizeDelta
// of 200x100 reads as 400x200 once the screen is doubled.
Rect screenRect(const std::string& path) { return rectOf(path)->screenRect(); }

// The draw commands of one kind whose colour or text matches.
int countQuads(const UiDrawList& l, Color c) {
  // Alpha is left out of the match, so a faded quad still counts. The other channels are compared
  // exactly, so callers have to pass the same literals as the scene, such as 0.2f, 0.6f, 0.2f for
  // the panel.
  int n = 0;
  for (const UiDrawCmd& d : l.cmds)
    if (d.kind == UiDrawCmd::Kind::Quad && d.color.r == c.r && d.color.g == c.g && d.color.b == c.b) ++n;
  return n;
}
// The whole string has to match, so a text that merely contains the wanted one does not count.
bool drawsText(const UiDrawList& l, const std::string& s) {
  for (const UiDrawCmd& d : l.cmds)
    if (d.kind == UiDrawCmd::Kind::Text && d.text == s) return true;
  return false;
}

// Adds to the canvas fixture only the clean-up of the screen size, which is shared static state.
class LayoutChanges : public UiTest {
 protected:
  // The ScreenResize case leaves the screen at 2560x1440. Without this reset, later tests in the
  // same process would lay out at twice the scale and miss their pixel coordinates.
  ~LayoutChanges() override {
    Screen::width = 1280;
    Screen::height = 720;
  }
};

// One row of the table: a change made between two frames and what has to be true one frame later.
// The flag is also true for RemovedGraphic, CanvasOff and GroupFade, where no rectangle gets a new
// position but a fresh layout is still expected.
struct ChangeCase {
  const char* name;
  bool places;  // the change moves a rectangle, so the next frame lays out again
  // Runs after the scene has settled and outside any frame, so it acts as game code would between
  // two UI passes.
  std::function<void()> change;
  // Runs after exactly one frame, so a change that needs a second frame to show fails here.
  std::function<void(UiSystem&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages.
// Without it the struct would be dumped as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The fixture already brings the GoogleTest base class through UiTest, so only the parameter
// interface is mixed in. TestWithParam would add a second Test base.
class EachChange : public LayoutChanges, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EachChange, ShowsOnTheNextFrame) {
  const ChangeCase& c = GetParam();
  loadCanvas(kFixture);
  // Together with the frame inside loadCanvas this makes three, so the first layout and any
  // follow-up are over before the counter is read.
  frames(2);
  const uint64_t before = ui().layoutCount();
  c.change();
  frames(1);
  // A placing change has to raise the counter but may take more than one layout. A change of looks
  // must leave it exactly where it was.
  if (c.places)
    EXPECT_GT(ui().layoutCount(), before);
  else
    EXPECT_EQ(ui().layoutCount(), before);
  c.check(ui());
  // Laid out once, it stays put.
  const uint64_t after = ui().layoutCount();
  // Catches a change that keeps marking the canvas as changed: its first frame would look right,
  // but the counter would go on climbing here.
  frames(3);
  EXPECT_EQ(ui().layoutCount(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EachChange,
    ::testing::Values(
        ChangeCase{"Move", true, [] { rectOf("Canvas/Panel")->anchoredPosition.x += 50; },
                   [](UiSystem& ui) {
                     // The panel's x goes from 100 to 150. The label has stretched anchors and no
                     // size of its own, so it has to follow without being touched.
                     EXPECT_EQ(screenRect("Canvas/Panel"), Rect(150, 100, 200, 100));
                     EXPECT_EQ(screenRect("Canvas/Panel/Label"), Rect(150, 100, 200, 100));
                     EXPECT_EQ(ui.raycast({120, 150}), nullptr);  // the part it left
                     // x = 330 lies inside the new span 150..350 but outside the old 100..300, so
                     // a hit proves that touches use the new rectangle. The label covers the same
                     // area, yet the panel is the answer.
                     EXPECT_EQ(ui.raycast({330, 150}), at("Canvas/Panel"));
                     // The panel is the first child of the canvas and is drawn first, so the front
                     // command is its quad and corner 0 its lower-left corner.
                     EXPECT_EQ(ui.widgets().cmds.front().corner[0], Vec2(150, 100));
                   }},
        ChangeCase{"Resize", true, [] { rectOf("Canvas/Panel")->sizeDelta = {300, 50}; },
                   [](UiSystem& ui) {
                     EXPECT_EQ(screenRect("Canvas/Panel"), Rect(100, 100, 300, 50));
                     EXPECT_EQ(screenRect("Canvas/Panel/Label"), Rect(100, 100, 300, 50));
                     // The right edge moved from 300 to 400, so x = 350 is newly covered. The top
                     // edge fell from 200 to 150, so y = 180 in the next line is no longer
                     // covered.
                     EXPECT_EQ(ui.raycast({350, 120}), at("Canvas/Panel"));
                     EXPECT_EQ(ui.raycast({150, 180}), nullptr);
                   }},
        ChangeCase{"Scale", true, [] { at("Canvas/Panel")->transform().setLocalScale({0.5f, 0.5f, 1}); },
                   [](UiSystem&) { EXPECT_EQ(screenRect("Canvas/Panel"), Rect(100, 100, 100, 50)); }},
        ChangeCase{"Activate", true, [] { at("Canvas/Panel")->findChild("Badge")->SetActive(true); },
                   [](UiSystem& ui) {
                     EXPECT_EQ(screenRect("Canvas/Panel/Badge"), Rect(100, 100, 50, 50));
                     // The point lies in both the panel and the badge. The child is drawn over its
                     // parent and has to win the touch.
                     EXPECT_EQ(ui.raycast({110, 110}), at("Canvas/Panel/Badge"));
                     EXPECT_EQ(countQuads(ui.widgets(), {1, 0, 0, 1}), 1);
                   }},
        ChangeCase{"Deactivate", true, [] { at("Canvas/Panel")->SetActive(false); },
                   [](UiSystem& ui) {
                     EXPECT_EQ(ui.raycast({150, 150}), nullptr);
                     EXPECT_EQ(countQuads(ui.widgets(), {0.2f, 0.6f, 0.2f, 1}), 0);
                     // Only the parent was switched off. The label's own active flag is unchanged,
                     // yet it has to vanish with the panel.
                     EXPECT_FALSE(drawsText(ui.widgets(), "GO"));
                   }},
        ChangeCase{"Reparent", true,
                   [] { at("Canvas/Panel/Label")->setParent(at("Canvas/Box"), false); },
                   [](UiSystem& ui) {
                     // The label keeps its stretched anchors and zero sizeDelta, so under the box
                     // it fills the box's 100x100 instead of the panel's 200x100.
                     EXPECT_EQ(screenRect("Canvas/Box/Label"), Rect(600, 100, 100, 100));
                     EXPECT_TRUE(drawsText(ui.widgets(), "GO"));
                   }},
        ChangeCase{"AddedChild", true,
                   [] {
                     GameObject* g = GameObject::Create("Dot", at("Canvas/Box"));
                     auto* rt = g->AddComponent<RectTransform>();
                     // With both anchors and the pivot at zero, the dot's lower-left corner sits
                     // on the box's, at (600, 100).
                     rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
                     rt->sizeDelta = {10, 10};
                     // Yellow appears nowhere else in the scene, so a count of one can only be the
                     // new dot.
                     g->AddComponent<Image>()->color = {1, 1, 0, 1};
                   },
                   [](UiSystem& ui) {
                     EXPECT_EQ(screenRect("Canvas/Box/Dot"), Rect(600, 100, 10, 10));
                     EXPECT_EQ(ui.raycast({605, 105}), at("Canvas/Box/Dot"));
                     EXPECT_EQ(countQuads(ui.widgets(), {1, 1, 0, 1}), 1);
                   }},
        ChangeCase{"RemovedGraphic", true, [] { DestroyImmediate(at("Canvas/Box")->GetComponent<Image>()); },
                   [](UiSystem& ui) {
                     // The box object and its rectangle are still there. Only the graphic is gone,
                     // and without one there is nothing to touch or draw.
                     EXPECT_EQ(ui.raycast({650, 150}), nullptr);
                     EXPECT_EQ(countQuads(ui.widgets(), {0, 0, 1, 1}), 0);
                   }},
        ChangeCase{"ScreenResize", true,
                   [] {
                     // Both sides double, so the canvas scale goes from 1 to 2 and the panel's
                     // position and size double with it.
                     Screen::width = 2560;
                     Screen::height = 1440;
                   },
                   [](UiSystem& ui) {
                     EXPECT_EQ(screenRect("Canvas/Panel"), Rect(200, 200, 400, 200));
                     // The point is inside the scaled panel (x 200..600, y 200..400) and outside
                     // its old rectangle, so the hit test has to use the new scale.
                     EXPECT_EQ(ui.raycast({550, 350}), at("Canvas/Panel"));
                   }},
        ChangeCase{"Scroll", true, [] { at("Canvas/View")->GetComponent<ScrollRect>()->setHorizontalNormalizedPosition(1); },
                   [](UiSystem&) {
                     // Content of 1200 in a view of 400 can travel 800. At position 1 it starts at
                     // 100 - 800 = -700 and ends at 500, the view's right edge.
                     EXPECT_FLOAT_EQ(screenRect("Canvas/View/Content").xMax(), 500.f);
                     // The scroll view was moved, not the bar, so this checks that the position is
                     // passed on to the linked bar.
                     EXPECT_FLOAT_EQ(at("Canvas/Bar")->GetComponent<Scrollbar>()->value(), 1.f);
                     // The handle covers the right third of the bar.
                     EXPECT_NEAR(screenRect("Canvas/Bar/Handle").x, 100 + 400 * 2.f / 3, 1e-3f);
                   }},
        ChangeCase{"SliderValue", true, [] { at("Canvas/Volume")->GetComponent<Slider>()->setValue(0.75f); },
                   [](UiSystem&) { EXPECT_FLOAT_EQ(screenRect("Canvas/Volume/Fill").width, 225.f); }},
        ChangeCase{"CanvasOff", true, [] { at("Canvas")->GetComponent<Canvas>()->setEnabled(false); },
                   [](UiSystem& ui) {
                     EXPECT_EQ(ui.raycast({150, 150}), nullptr);
                     EXPECT_TRUE(ui.widgets().cmds.empty());
                   }},
        ChangeCase{"GroupFade", true, [] { at("Canvas/Panel")->AddComponent<CanvasGroup>()->alpha = 0.5f; },
                   [](UiSystem& ui) {
                     for (const UiDrawCmd& d : ui.widgets().cmds) {
                       // The label holds the scene's only text and sits under the faded panel, so
                       // each text command has to carry the group's alpha.
                       if (d.kind == UiDrawCmd::Kind::Text) {
                         EXPECT_FLOAT_EQ(d.color.a, 0.5f);
                       }
                     }
                   }},
        // Looks that place nothing are drawn as they are now, without a layout.
        ChangeCase{"TextChange", false, [] { at("Canvas/Panel/Label")->GetComponent<Text>()->text = "STOP"; },
                   [](UiSystem& ui) {
                     // Both checks are needed: the new string has to be drawn, and the old one
                     // must not survive from the previous draw list.
                     EXPECT_TRUE(drawsText(ui.widgets(), "STOP"));
                     EXPECT_FALSE(drawsText(ui.widgets(), "GO"));
                   }},
        ChangeCase{"ImageColour", false, [] { at("Canvas/Box")->GetComponent<Image>()->color = {0, 1, 1, 1}; },
                   [](UiSystem& ui) { EXPECT_EQ(countQuads(ui.widgets(), {0, 1, 1, 1}), 1); }},
        ChangeCase{"GraphicOff", false, [] { at("Canvas/Box")->GetComponent<Image>()->setEnabled(false); },
                   [](UiSystem& ui) {
                     // No layout runs in this case, so the hit test has to notice the disabled
                     // image by itself.
                     EXPECT_EQ(ui.raycast({650, 150}), nullptr);
                     EXPECT_EQ(countQuads(ui.widgets(), {0, 0, 1, 1}), 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutChanges, FramesWithoutChangesLayNothingOut) {
  loadCanvas(kFixture);
  frames(1);
  // Baseline for the idle frames and the pointer traffic below. Neither may add a single layout.
  const uint64_t settled = ui().layoutCount();
  frames(30);
  // Pointer traffic that moves nothing: over the panel, pressed on the box.
  Input::setPointer({150, 150}, false);
  frames(2);
  press({650, 150});
  release({650, 150});
  EXPECT_EQ(ui().layoutCount(), settled);
  // An object outside every canvas changes the world's shape: the canvases
  // are looked at again once, then rest.
  GameObject::Create("Elsewhere");
  frames(3);
  // One more layout is allowed but not required. The counter is then read again as the baseline
  // for the rest of the test.
  EXPECT_LE(ui().layoutCount(), settled + 1);
  const uint64_t again = ui().layoutCount();
  frames(5);
  EXPECT_EQ(ui().layoutCount(), again);
  // Dragging the list moves its content on every frame of the drag.
  press({300, 500});
  // Each move shifts the content by 50 px. From x = 100 it reaches 0 after both, and each move has
  // to cause at least one layout, hence the lower bound of two.
  moveTo({250, 500});
  moveTo({200, 500});
  release({200, 500});
  EXPECT_FLOAT_EQ(screenRect("Canvas/View/Content").x, 0.f);
  EXPECT_GE(ui().layoutCount(), again + 2);
}

TEST_F(LayoutChanges, RaycastBetweenFramesSkipsADestroyedGraphic) {
  loadCanvas(kFixture);
  // Shows that the box answers at this point, so that the null result below means something.
  EXPECT_EQ(ui().raycast({650, 150}), at("Canvas/Box"));
  DestroyImmediate(at("Canvas/Box")->GetComponent<Image>());
  EXPECT_EQ(ui().raycast({650, 150}), nullptr);  // before any frame lays out again
  // Destroys the panel together with its label. Again no frame runs before the raycast, so the
  // result cannot come from a new layout.
  DestroyImmediate(at("Canvas/Panel"));
  EXPECT_EQ(ui().raycast({150, 150}), nullptr);
}

// Draws a label and a button from OnGUI; counts the button's clicks.
class GuiButtons : public Component {
 public:
  // Raised when GUI::Button returns true, which a press and release on the button has to cause
  // exactly once.
  int clicks = 0;
  void OnGUI() override {
    GUI::Label(Rect(10, 10, 200, 30), "SPEED");
    if (GUI::Button(Rect(10, 40, 200, 60), "Next")) ++clicks;
  }
};

TEST_F(LayoutChanges, WithoutAWindowNothingIsDrawnAndEverythingStillAnswers) {
  // Set before the scene loads, because loadCanvas already runs a frame that would otherwise build
  // a draw list.
  ui().buildDrawLists = false;
  loadCanvas(kFixture);
  auto* gui = GameObject::Create("Gui")->AddComponent<GuiButtons>();
  frames(2);
  EXPECT_TRUE(ui().widgets().cmds.empty());
  EXPECT_TRUE(ui().immediate().cmds.empty());
  // Rectangles, touches and the immediate-mode button work as with a window.
  EXPECT_EQ(screenRect("Canvas/Panel"), Rect(100, 100, 200, 100));
  EXPECT_EQ(ui().raycast({150, 150}), at("Canvas/Panel"));
  // The pointer's y counts from the bottom and GUI rectangles count from the top: 720 - 650 = 70,
  // which lies within the button's 40..100.
  tap({110, 650});
  EXPECT_EQ(gui->clicks, 1);
  // A layout asked for directly, outside a frame, must not build draw commands either.
  ui().layout();
  EXPECT_TRUE(ui().widgets().cmds.empty());

  // Turning the lists on needs no reload: the next frame has to fill both the widget list and the
  // immediate-mode list.
  ui().buildDrawLists = true;
  frames(1);
  EXPECT_TRUE(drawsText(ui().widgets(), "GO"));
  EXPECT_TRUE(drawsText(ui().immediate(), "SPEED"));
}

}  // namespace
}  // namespace cb::test
