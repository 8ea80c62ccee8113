// The walking character's look clamp, the listener volume rule, the music
// toggle, a blinker, the pulse effect and its tween, and touches through
// transparent pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/Tween.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "session/SavedKeys.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AudioHelpers.h"
#include "vehicle/CharacterControl.h"
#include "vehicle/UiEffects.h"

namespace cb::test {
namespace {

class Helpers : public EngineTest {
 protected:
  Helpers() { Input::reset(); }
  ~Helpers() override {
    Input::reset();
    AudioListener::volume = 1.f;
    Time::setTimeScale(1.f);
  }
  static float cameraPitch(GameObject* cam) {
    float x = cam->transform().localEulerAngles().x;
    return x > 180.f ? x - 360.f : x;
  }
};

TEST_F(Helpers, LookingUpPastTheLimitHoldsTheCameraAt70UntilThePitchComesBack) {
  GameObject* walker = GameObject::Create("Walker");
  GameObject* cam = GameObject::Create("Camera", walker);
  auto* cc = walker->AddComponent<CharacterControl>();
  EXPECT_TRUE(Input::cursorLocked);
  frames(1);  // the engine's first frame
  // 0.02 s frames, sensitivity 100: one unit of "Mouse Y" pitches 2 degrees a frame.
  Input::setAxisOverride("Mouse Y", -1.f);  // looking down
  frames(50);                               // 100 degrees accumulated
  EXPECT_NEAR(cc->pitch(), 100.f, 0.01f);
  EXPECT_NEAR(cameraPitch(cam), 70.f, 0.01f);
  Input::setAxisOverride("Mouse Y", 1.f);  // back up by 20 degrees: still past the limit
  frames(10);
  EXPECT_NEAR(cc->pitch(), 80.f, 0.01f);
  EXPECT_NEAR(cameraPitch(cam), 70.f, 0.01f);
  frames(10);  // 60: inside the limit, the camera follows again
  EXPECT_NEAR(cameraPitch(cam), 60.f, 0.01f);
  frames(100);  // -140 accumulated: held at -70
  EXPECT_NEAR(cameraPitch(cam), -70.f, 0.01f);
  Input::setAxisOverride("Mouse Y", std::numeric_limits<float>::quiet_NaN());
  // Mouse X turns the whole character about the vertical.
  Input::setAxisOverride("Mouse X", 0.5f);
  frames(10);
  EXPECT_NEAR(walker->transform().eulerAngles().y, 10.f, 0.01f);
  Input::setAxisOverride("Mouse X", std::numeric_limits<float>::quiet_NaN());
}

TEST_F(Helpers, TheListenerIsSilentWhileFrozenOrWithSoundOff) {
  GameObject::Create("Listener")->AddComponent<audio_controller>();
  struct Case {
    float timeScale;
    int sound;  // -1: key missing
    float volume;
  };
  // The missing key first (a fresh store), then set values.
  for (Case c : {Case{1.f, -1, 1.f}, Case{0.f, -1, 0.f}, Case{1.f, -1, 1.f}, Case{1.f, 0, 1.f}, Case{1.f, 1, 0.f},
                 Case{0.f, 0, 0.f}, Case{0.f, 1, 0.f}, Case{1.f, 0, 1.f}}) {
    if (c.sound < 0) {
      ASSERT_FALSE(Prefs::HasKey(keys::Sound));
    }
    if (c.sound >= 0) Prefs::SetInt(keys::Sound, c.sound);
    Time::setTimeScale(c.timeScale);
    frames(1);
    EXPECT_EQ(AudioListener::volume, c.volume) << "time scale " << c.timeScale << ", sound " << c.sound;
  }
}

TEST_F(Helpers, TheMusicButtonSwitchesOffThenOn) {
  GameObject* music = GameObject::Create("Music");
  auto* m = GameObject::Create("Button")->AddComponent<musicScript>();
  m->music = music;
  m->musicOnOff();
  EXPECT_FALSE(music->activeSelf());
  m->musicOnOff();
  EXPECT_TRUE(music->activeSelf());
}

TEST_F(Helpers, ABlinkerTogglesEveryHalfPeriodAndNeverWhenDisabledEarly) {
  GameObject* light = GameObject::Create("Light");
  GameObject* g = GameObject::Create("Blinker");
  g->SetActive(false);
  auto* b = g->AddComponent<Blinking>();
  b->blink_ = light;
  b->blink_time = 0.5f;
  g->SetActive(true);
  frames(20);  // 0.4 s
  b->setEnabled(false);
  frames(100);
  EXPECT_TRUE(light->activeSelf()) << "disabled before its first half period: never toggled";

  b->setEnabled(true);
  int toggles = 0;
  bool last = light->activeSelf();
  for (int i = 0; i < 100; ++i) {  // 2 s
    frames(1);
    if (light->activeSelf() != last) ++toggles;
    last = light->activeSelf();
  }
  EXPECT_EQ(toggles, 4);
}

TEST(Easing, InOutQuadStartsAndEndsSlowly) {
  EXPECT_EQ(ease(Ease::InOutQuad, 0.f), 0.f);
  EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.75f), 0.875f);
  EXPECT_EQ(ease(Ease::InOutQuad, 1.f), 1.f);
  EXPECT_EQ(ease(Ease::InOutQuad, 2.f), 1.f);
}

TEST_F(Helpers, ThePulseGoesFrom113BackToItsScaleAndOnBackAndForth) {
  frames(1);  // the engine's first frame
  GameObject* g = GameObject::Create("Badge");
  g->SetActive(false);
  g->AddComponent<BubbleEffectScript>()->AnimTime = 0.4f;
  g->transform().setLocalScale(Vec3(0.5f));
  g->SetActive(true);  // enabled: scale (1, 1, 1), then the pulse from 1.13
  EXPECT_NEAR(g->transform().localScale().x, 1.13f, 1e-5f);
  frames(10);  // half a pulse: half-way on the eased curve
  EXPECT_NEAR(g->transform().localScale().x, 1.065f, 1e-3f);
  frames(10);
  EXPECT_NEAR(g->transform().localScale().x, 1.f, 1e-3f);
  frames(10);  // and back up
  EXPECT_NEAR(g->transform().localScale().x, 1.065f, 1e-3f);
  frames(10 + 20 * 20);  // many legs later: still pulsing within its range
  EXPECT_NEAR(g->transform().localScale().x, 1.13f, 1e-3f);
  auto* t = g->GetComponent<ScaleTween>();
  ASSERT_NE(t, nullptr);
  EXPECT_GE(t->legs(), 20);
  // Enabled again: one tween, not two fighting.
  g->SetActive(false);
  g->SetActive(true);
  frames(1);
  EXPECT_EQ(g->GetComponents<ScaleTween>().size(), 1u);
}

TEST_F(Helpers, TransparentPixelsLetTouchesThrough) {
  GameObject* g = GameObject::Create("Button");
  g->SetActive(false);
  auto* img = g->AddComponent<Image>();
  g->AddComponent<DetectImgOnly>();
  g->SetActive(true);
  EXPECT_FLOAT_EQ(img->alphaHitTestMinimumThreshold, 0.1f);
}

}  // namespace
}  // namespace cb::test
