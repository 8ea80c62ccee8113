// Showing and hiding panels: the click and opening sounds, the delayed
// halves by name and the children's entry and exit movements.
#include <gtest/gtest.h>

#include "session/ScreenManager.h"
#include "session/UiAnmations.h"
#include "platform/audio/AudioSource.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// The tests drive one panel, built from scene text, through Enable and Disable, and look at its
// active state, its children's movements and the sounds started. Showing and hiding both act in
// two halves: an immediate one, and one delayed by the panel's AnimDuration in game time. Most
// checks therefore come in pairs, just before and just after 0.5 s. Reading the sounds also stops
// them, so each check sees only what started since the last one.
class ScreenManagerTest : public EngineTest {
 protected:
  // A reset leaves isSound false, which would silence every panel, so it is switched on again
  // here.
  ScreenManagerTest() {
    GameManager::Instance().resetForTests();
    GameManager::Instance().isSound = true;
  }
  ~ScreenManagerTest() override { GameManager::Instance().resetForTests(); }

  // A hidden panel with a 0.5 s transition and two animated children (one of
  // them inactive); `withSoundManager` adds the scene's "SoundManager".
  void build(bool withSoundManager, float duration = 0.5f, bool shown = false) {
    const std::string sm = withSoundManager ? R"({"name": "SoundManager", "components": [{"type": "AudioSource"}]},)" : "";
    loadSceneText(R"({"objects": [)" + sm + R"(
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "active": )" + (shown ? "true" : "false") + R"(, "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [600, 400]}},
            {"type": "UiAnmations", "fields": {"AnimDuration": )" + std::to_string(duration) + R"(}},
            {"type": "ScreenManager"}],
          "children": [
            {"name": "TopBar", "components": [{"type": "RectTransform"}, {"type": "UiAnmations", "fields": {"AnimationName": 0}}]},
            {"name": "Later", "active": false, "components": [{"type": "RectTransform"}, {"type": "UiAnmations"}]}]}]}]})");
    panel = GameObject::Find("Canvas")->findChild("Panel");
    sm_ = panel->GetComponent<ScreenManager>();
    // Both clips are set before the first frame, because a panel that is shown from the outset
    // plays its opening sound when the component starts.
    sm_->ClickSound = clip("click", 2.f);
    sm_->PanelOpenSound = clip("open", 2.f);
    frames(1);
  }
  static AudioClipRef clip(const char* name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = 1000;
    // At 1000 samples a second a 2 s clip has 2000 samples. That is long enough to be still
    // sounding when a test asks about it after a 0.5 s transition.
    c->samples.assign(static_cast<size_t>(seconds * 1000), 1);
    return c;
  }
  /// Names of the sounds started on the "SoundManager" so far (one-shots
  /// still sounding); cleared by each call.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    GameObject* g = GameObject::Find("SoundManager");
    // Without a sound manager there is nothing to play on, so the list is empty.
    if (!g) return out;
    auto* s = g->GetComponent<AudioSource>();
    for (auto& v : s->oneShots()) out.push_back(v.clip->name);
    s->Stop();
    return out;
  }
  UiAnmations* anim(const char* child) { return panel->findChild(child)->GetComponent<UiAnmations>(); }

  GameObject* panel = nullptr;
  ScreenManager* sm_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ScreenManagerTest, ShowClicksWaitsThenOpensWithItsSound) {
  build(true);
  sm_->Enable();
  EXPECT_EQ(sounds(), Names{"click"});
  // The two steps end at 0.48 and 0.52 s, either side of the 0.5 s delay.
  advance(0.48);
  EXPECT_FALSE(panel->activeSelf());
  advance(0.04);
  EXPECT_TRUE(panel->activeSelf());
  // The first opening also starts the component, whose start plays the
  // opening sound as well.
  EXPECT_EQ(sounds(), (Names{"open", "open"}));
  EXPECT_TRUE(anim("TopBar")->entering());
  advance(0.6);
  EXPECT_FLOAT_EQ(anim("TopBar")->progress(), 1.f);
}

TEST_F(ScreenManagerTest, ShowWhileShownReplaysClickAndEntry) {
  build(true, 0.5f, true);
  advance(1.0);
  // Throws away the opening sound from the panel's own start, so that only what Enable causes is
  // compared below.
  sounds();
  EXPECT_FLOAT_EQ(anim("TopBar")->progress(), 1.f);
  sm_->Enable();
  EXPECT_EQ(sounds(), Names{"click"});
  advance(0.52);
  EXPECT_TRUE(panel->activeSelf());
  // One opening sound this time, because the component has already started and its start does not
  // run again.
  EXPECT_EQ(sounds(), Names{"open"});
  EXPECT_LT(anim("TopBar")->progress(), 1.f);  // the entry movement started again
  EXPECT_TRUE(anim("TopBar")->entering());
}

TEST_F(ScreenManagerTest, HideWhileHiddenDoesNothing) {
  build(true);
  sm_->Disable();
  EXPECT_TRUE(sounds().empty());
  // No delayed half may be left waiting either, since it could hide a panel opened in the
  // meantime.
  EXPECT_FALSE(sm_->IsInvoking("DisableThisObj"));
  advance(1.0);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ScreenManagerTest, HidePlaysExitMovementsThenDeactivates) {
  build(true, 0.5f, true);
  advance(1.0);
  sounds();
  sm_->Disable();
  EXPECT_TRUE(sounds().empty());  // hiding is silent
  // The exit movement begins at once, while the panel itself stays active until the delay is over,
  // so the movement can be seen.
  EXPECT_FALSE(anim("TopBar")->entering());
  EXPECT_TRUE(anim("Later")->entering());  // inactive children are left alone
  advance(0.48);
  EXPECT_TRUE(panel->activeSelf());
  advance(0.04);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ScreenManagerTest, ZeroDurationShowsOnTheNextUpdate) {
  build(true, 0.f);
  sm_->Enable();
  // Even a zero delay goes through the delayed half, so callers can't count on the panel being
  // active when Enable returns.
  EXPECT_FALSE(panel->activeSelf());
  frames(1);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(ScreenManagerTest, PendingActivationSurvivesAHide) {
  build(true);
  sm_->Enable();
  advance(0.2);
  sm_->Disable();  // still hidden: nothing to hide, the opening goes on
  // This ends 0.6 s after Enable, past the 0.5 s delay, so the hide in between did not cancel the
  // opening.
  advance(0.4);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(ScreenManagerTest, DelayStandsStillWhileTimeIsFrozen) {
  build(true);
  sm_->Enable();
  Time::setTimeScale(0.f);
  // Two seconds of real time add nothing to the delay, and the full 0.5 s is still to run once the
  // scale is back at 1.
  advance(2.0);
  EXPECT_FALSE(panel->activeSelf());
  Time::setTimeScale(1.f);
  advance(0.52);
  EXPECT_TRUE(panel->activeSelf());
}

struct SilentCase {
  const char* name;
  bool soundManager;
  bool isSound;
};

class SilentPanels : public ScreenManagerTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentPanels, OpenAndCloseWithoutSound) {
  build(GetParam().soundManager);
  // Set after build(), overriding the fixture's default. The clips and the manager are present in
  // the second case, so only this flag keeps it silent.
  GameManager::Instance().isSound = GetParam().isSound;
  sm_->Enable();
  sm_->PlayButtonClickSound();
  advance(0.6);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(sounds().empty());
  sm_->Disable();
  advance(0.6);
  EXPECT_FALSE(panel->activeSelf());
}

// The case name becomes the test name, so it must be made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SilentPanels,
                         ::testing::Values(SilentCase{"NoSoundManager", false, true},
                                           SilentCase{"SoundSwitchedOff", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, ButtonClickSoundOnly) {
  build(true);
  sm_->PlayButtonClickSound();
  EXPECT_EQ(sounds(), Names{"click"});
  // Waiting twice the transition time shows that the click started no delayed opening.
  advance(1.0);
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace cb::test
