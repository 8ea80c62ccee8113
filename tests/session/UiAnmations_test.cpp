// Every panel movement leaves its object exactly at rest when it ends, and
// really moves or fades on the way.
#include <gtest/gtest.h>

#include "session/UiAnmations.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class Movement : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void build() {
    loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "scale": [1, 1, 1], "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [40, -20], "sizeDelta": [300, 80]}},
        {"type": "UiAnmations", "fields": {"AnimDuration": 0.4, "AnimationName": )" +
                  std::to_string(GetParam()) + R"(}}],
       "children": [{"name": "A", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [5, 6]}}]},
                    {"name": "B", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [7, 8]}}]}]}]}]})");
    bar = GameObject::Find("Canvas/Bar");
    frames(1);
  }
  // Position, scale and fade of the bar and its children, in one list.
  std::vector<float> pose() {
    std::vector<float> p;
    auto add = [&](GameObject* g) {
      const Vec2 a = g->GetComponent<RectTransform>()->anchoredPosition;
      p.insert(p.end(), {a.x, a.y, g->transform().localScale().x, g->transform().localScale().y});
    };
    add(bar);
    add(bar->child(0));
    add(bar->child(1));
    auto* cg = bar->GetComponent<CanvasGroup>();
    p.push_back(cg ? cg->alpha : 1.f);
    return p;
  }
  GameObject* bar = nullptr;
};

TEST_P(Movement, EntryEndsAtRestAndExitEndsFaded) {
  build();
  const std::vector<float> rest{40, -20, 1, 1, 5, 6, 1, 1, 7, 8, 1, 1, 1};
  frames(5, 0.02);  // 0.1 s into the entry played on activation
  EXPECT_NE(pose(), rest) << "no visible movement";
  advance(0.5, 0.02);
  const auto end = pose();
  ASSERT_EQ(end.size(), rest.size());
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(end[i], rest[i], 1e-4f) << i;

  auto* a = bar->GetComponent<UiAnmations>();
  a->DisableAnim();
  advance(0.5, 0.02);
  EXPECT_NEAR(bar->GetComponent<CanvasGroup>()->alpha, 0.f, 1e-4f);
  // Played again, it comes back to the same resting place (not a drifted one).
  a->EnableAnim();
  advance(0.5, 0.02);
  const auto again = pose();
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(again[i], rest[i], 1e-4f) << i;
}

TEST_P(Movement, RunsWhileGameTimeIsFrozen) {
  build();
  Time::setTimeScale(0.f);
  advance(0.5, 0.02);
  EXPECT_FLOAT_EQ(bar->GetComponent<UiAnmations>()->progress(), 1.f);
  Time::setTimeScale(1.f);
}

const char* const kNames[] = {"FlashAndFadeTopBar",       "UpSlidAndFadeBottomBar",
                              "DownSlidAndFadeBottomBar", "LeftSlidAndFadeBottomBar",
                              "RightSlidAndFadeBottomBar", "ScrollBarWithFade",
                              "ScaleUpDownWithFade"};
std::string kindName(const ::testing::TestParamInfo<int>& info) { return kNames[info.param]; }

INSTANTIATE_TEST_SUITE_P(AllKinds, Movement, ::testing::Range(0, 7), kindName);

}  // namespace
}  // namespace cb::test
