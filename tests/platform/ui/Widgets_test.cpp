// Sliders, scroll bars, toggles and scroll views: value changes fire their
// bound operations whether the pointer or code made them.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace cb::test {
namespace {

// A bar from x = 100 to 500 at y 100..140, its handle area the whole bar.
const char* kSlider = R"([{"name": "Sens", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [400, 40]}},
    {"type": "Image"},
    {"type": "Slider", "fields": {"minValue": 0.5, "maxValue": 2.5, "value": 1,
       "fillRect": "Canvas/Sens/Fill", "handleRect": "Canvas/Sens/Handle",
       "onValueChanged": [{"target": "Recorder", "component": "UiRecorder", "method": "Value", "dynamic": true}]}}],
  "children": [
    {"name": "Fill", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]}}]},
    {"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [20, 0]}}, {"type": "Image"}]}]}])";

// The value is 0.5 + 2 * t, where t is the pointer's place along the 400 px bar, held within 0..1.
TEST_F(UiTest, SliderFollowsThePointerAndReportsEachChange) {
  loadCanvas(kSlider);
  auto* s = GameObject::Find("Canvas/Sens")->GetComponent<Slider>();
  // t = (300 - 100) / 400 = 0.5 gives 1.5. The value starts at 1, so pressing the bar changes it
  // at once, before any drag.
  press({300, 120});  // half way
  moveTo({400, 120});  // three quarters
  moveTo({900, 120});  // past the end: clamped
  moveTo({950, 120});  // still clamped: no new change
  release({950, 120});
  // Five pointer steps give three reports: the second step past the end and the release leave the
  // value at 2.5 and stay silent.
  const std::vector<float> expected{1.5f, 2.0f, 2.5f};
  // Stops the test on a wrong count, so the loop below cannot index past the end of the recorded
  // values.
  ASSERT_EQ(recorder().values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(recorder().values[i], expected[i], 1e-4f);
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  // The fill reaches the value; the handle sits at its end.
  EXPECT_FLOAT_EQ(GameObject::Find("Canvas/Sens/Fill")->GetComponent<RectTransform>()->anchorMax.x, 1.f);
  // The handle is placed through its anchors: its anchor sits at the normalized value, here 1 for
  // the maximum.
  EXPECT_FLOAT_EQ(GameObject::Find("Canvas/Sens/Handle")->GetComponent<RectTransform>()->anchorMin.x, 1.f);
}

TEST_F(UiTest, SliderValueSetByCodeIsClampedRoundedAndReported) {
  loadCanvas(kSlider);
  auto* s = GameObject::Find("Canvas/Sens")->GetComponent<Slider>();
  // One call to setValue: the value passed, whether whole numbers are on, the value expected
  // afterwards and whether a report is due.
  struct Step {
    float set;
    bool whole;
    float expect;
    bool fires;
  };
  // The rows share one slider and depend on their order, since a report is due only when the
  // stored value changes. 1.6 rounds to 2 and reports; 2.2 also rounds to 2, which is already
  // stored, so nothing fires.
  const Step steps[] = {{1.25f, false, 1.25f, true},  {1.25f, false, 1.25f, false},
                        {9.f, false, 2.5f, true},     {-3.f, false, 0.5f, true},
                        {1.6f, true, 2.f, true},      {2.2f, true, 2.f, false}};
  for (const Step& st : steps) {
    // Counted before wholeNumbers is set, so a report caused by that assignment would show up as
    // well.
    const size_t before = recorder().values.size();
    s->wholeNumbers = st.whole;
    s->setValue(st.set);
    EXPECT_FLOAT_EQ(s->value(), st.expect) << st.set;
    EXPECT_EQ(recorder().values.size(), before + (st.fires ? 1 : 0)) << st.set;
  }
  // The steps above reported four times (1.25, 2.5, 0.5 and 2). This setter must leave the count
  // at four.
  s->SetValueWithoutNotify(1.f);
  EXPECT_EQ(recorder().values.size(), 4u);
}

// The gear selector: a three-step scroll bar with a handle of a fifth.
const char* kGear = R"([{"name": "Gear", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [50, 300]}},
    {"type": "Image"},
    {"type": "Scrollbar", "fields": {"direction": 3, "size": 0.2, "numberOfSteps": 3,
       "handleRect": "Canvas/Gear/Area/Handle",
       "onValueChanged": [{"target": "Recorder", "component": "UiRecorder", "method": "Value", "dynamic": true}]}}],
  "children": [{"name": "Area", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
    "children": [{"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}}, {"type": "Image"}]}]}]}])";

// The bar is 300 px high and its handle a fifth of that, 60 px, which leaves 240 px of travel.
// Three steps allow the values 0, 0.5 and 1.
TEST_F(UiTest, ScrollbarDragSnapsToStepsAndReportsChanges) {
  loadCanvas(kGear);
  auto* bar = GameObject::Find("Canvas/Gear")->GetComponent<Scrollbar>();
  // Top to bottom: the handle starts at the top (value 0, drive).
  const Rect handle = GameObject::Find("Canvas/Gear/Area/Handle")->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(handle.yMax(), 400.f, 0.01f);
  // Takes the handle by its middle, at y = 370. This must not change the value, so nothing is
  // reported yet.
  press(handle.center());
  // 370 - 250 = 120 px down is half of the 240 px travel, so the value is 0.5.
  moveTo({125, 250});  // middle: neutral
  // 270 px down is more than the travel, so the value stops at 1.
  moveTo({125, 100});  // bottom: reverse
  release({125, 100});
  // Exact comparison works because snapped steps are exact floats. Two entries also show that
  // neither the press nor the release reported.
  ASSERT_EQ(recorder().values, (std::vector<float>{0.5f, 1.f}));
  EXPECT_FLOAT_EQ(bar->value(), 1.f);
  // Code moving the bar reports too (the gear buttons do this).
  bar->setValue(0.f);
  EXPECT_EQ(recorder().values.back(), 0.f);
  EXPECT_EQ(recorder().values.size(), 3u);
}

// The toggle starts on, so the first tap turns it off and the second turns it on again.
TEST_F(UiTest, ToggleFlipsItsMarkAndReportsTheState) {
  loadCanvas(R"([{"name": "Sound", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [80, 80]}},
      {"type": "Image"},
      {"type": "Toggle", "fields": {"isOn": true, "graphic": "Canvas/Sound/Mark",
         "onValueChanged": [{"target": "Recorder", "component": "UiRecorder", "method": "Flag", "dynamic": true}]}}],
    "children": [{"name": "Mark", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"raycastTarget": false}}]}]}])");
  // Fetched once and kept, because the toggle shows its state by switching this object off and on.
  GameObject* mark = GameObject::Find("Canvas/Sound")->findChild("Mark");
  // The centre of the 80x80 square. The mark's image is not a raycast target, so the tap lands on
  // the toggle's own image.
  tap({140, 140});
  EXPECT_FALSE(mark->activeSelf());
  tap({140, 140});
  EXPECT_TRUE(mark->activeSelf());
  // The binding is dynamic, so the recorder receives the new state after each tap, not the one
  // before it.
  EXPECT_EQ(recorder().flags, (std::vector<bool>{false, true}));
}

// A 400-wide view over 1200-wide content holding one button, and its bar.
const char* kList = R"([
  {"name": "View", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [400, 200]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.3]}},
      {"type": "ScrollRect", "fields": {"content": "Canvas/View/Content", "horizontalScrollbar": "Canvas/Bar"}}],
    "children": [{"name": "Content", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [1200, 0]}}],
      "children": [{"name": "Level1", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [50, 50], "sizeDelta": [100, 100]}},
          {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "Recorder", "component": "UiRecorder", "method": "Hit"}]}}]}]}]},
  {"name": "Bar", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 60], "sizeDelta": [400, 20]}},
      {"type": "Image"},
      {"type": "Scrollbar", "fields": {"handleRect": "Canvas/Bar/Handle",
         "onValueChanged": [{"target": "Recorder", "component": "UiRecorder", "method": "Value", "dynamic": true}]}}],
    "children": [{"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}}, {"type": "Image"}]}]}])";

TEST_F(UiTest, DraggingAButtonScrollsTheListInsteadOfClicking) {
  loadCanvas(kList);
  auto* content = GameObject::Find("Canvas/View/Content")->GetComponent<RectTransform>();
  auto* bar = GameObject::Find("Canvas/Bar")->GetComponent<Scrollbar>();
  EXPECT_FLOAT_EQ(content->screenRect().x, 100.f);
  // The view shows 400 of 1200 px, and the scroll view has to write that share into the bar as its
  // handle size.
  EXPECT_NEAR(bar->size, 1.f / 3.f, 1e-4f);
  // The button covers x 150..250 and y 150..250 on screen, so the press starts in its middle.
  press({200, 200});  // on Level1
  moveTo({150, 200});
  moveTo({-300, 200});  // 500 px of the 800 the list can travel
  // 500 / 800 = 0.625. The content follows the pointer pixel for pixel, although the drag began on
  // a button.
  EXPECT_FLOAT_EQ(bar->value(), 0.625f);
  moveTo({-800, 200});  // past its end: stops there
  release({-800, 200});
  // A press that turned into a drag must not end in a click, or scrolling the list would set off
  // its buttons.
  EXPECT_TRUE(recorder().calls.empty());
  EXPECT_FLOAT_EQ(bar->value(), 1.f);
  EXPECT_FLOAT_EQ(content->screenRect().xMax(), 500.f);
  // Stops the test if nothing was reported, since back() on an empty vector is undefined.
  ASSERT_FALSE(recorder().values.empty());
  EXPECT_FLOAT_EQ(recorder().values.back(), 1.f);
  // Tapping without moving still clicks a button of the list.
  bar->setValue(0.f);
  // Lets the content return to its start before its rectangle is read, which also brings the
  // button back under (200, 200).
  frames(1);
  EXPECT_FLOAT_EQ(content->screenRect().x, 100.f);
  tap({200, 200});
  // The recorder was empty after the drag, so the single entry belongs to this tap alone.
  EXPECT_EQ(recorder().calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiTest, ListClipsTouchesOutsideTheView) {
  loadCanvas(kList);
  // Still inside the 1200 px content but past the view's right edge at 500.
  GameObject::Find("Canvas/View/Content/Level1")->GetComponent<RectTransform>()->anchoredPosition = {600, 50};
  // The button has to be laid out at its new place before the tap. Otherwise the tap would miss it
  // anyway and prove nothing about clipping.
  frames(1);
  // The button lies at x 700..800, right of the 400-wide view: hidden.
  tap({750, 200});
  EXPECT_TRUE(recorder().calls.empty());
}

}  // namespace
}  // namespace cb::test
