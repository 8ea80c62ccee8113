// The pause panel's control modes, the five-tap frame-rate switch, the horn
// and the minimap in parking mode.
#include <gtest/gtest.h>

#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/minimap/MiniMap.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/AdsPort.h"
#include "tests/session/LevelFixture.h"

namespace cb::test {
namespace {

// Builds the fixture level and works its pause panel, horn and minimap through the controller's
// own methods, then reads the result from the toggles, the saved settings and CarSettings. Each
// test calls build(), then frames(1) to let the controller set itself up; whatever set-up reads
// must be stored before that frame. CarSettings is static and outlives a test, so TearDown() puts
// the steering wheel and a sensitivity of 1 back.
class ControlModesTest : public LevelTest {
 protected:
  // Joystick matches none of the three toggles, so a wheel, tap or tilt mode seen later must have
  // been applied by the controller.
  void SetUp() override { CarSettings::mode = ControlMode::Joystick; }
  void TearDown() override {
    CarSettings::mode = ControlMode::SteeringWheel;
    CarSettings::tiltSensitivity = 1.f;
  }
  // Relies on the check mark being child 0, the one child the fixture gives each toggle.
  bool marked(GameObject* toggle) { return toggle->child(0)->activeSelf(); }
};

TEST_F(ControlModesTest, SavedModeIsAppliedAtSetUp) {
  struct Case {
    int saved;
    bool wheel, tap, tiltMark, slider;
    ControlMode mode;
  } cases[] = {
      {0, true, false, false, false, ControlMode::SteeringWheel},
      {1, false, true, false, false, ControlMode::TouchButtons},
      {2, false, false, true, true, ControlMode::Tilt},
      {3, false, false, false, false, ControlMode::Joystick},  // viewer mode with a game pad: as laid out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Reloading drops the last case's objects. build() appends to both lists, so without the
    // clears buses[0] would still point at a bus of the old scene.
    engine->scenes().loadNow("Environment");
    levelObjs.clear();
    buses.clear();
    // Needed again for each case: after the tilt case the mode would still be Tilt, and case 3
    // expects Joystick to be left alone.
    CarSettings::mode = ControlMode::Joystick;
    Prefs::SetInt("controls", c.saved);
    Prefs::SetFloat("Sensitivity", 1.7f);
    build({{}});
    frames(1);
    EXPECT_EQ(marked(toggleSteering), c.wheel);
    EXPECT_EQ(marked(toggleTap), c.tap);
    EXPECT_EQ(marked(toggleTilt), c.tiltMark);
    EXPECT_EQ(slider->activeSelf(), c.slider);
    EXPECT_EQ(CarSettings::mode, c.mode);
    EXPECT_FLOAT_EQ(GameManager::Instance().gyroSensitivity_, 1.7f);
  }
}

TEST_F(ControlModesTest, TogglesSaveTheModeAndOnlyTiltShowsTheSlider) {
  build({{}});
  frames(1);
  GameManager::Instance().isVRmode = true;
  // Tilt is entered twice and left twice, so the slider has to go on, off, on and off again.
  const std::pair<const char*, int> steps[] = {{"tiltOn", 2}, {"tapOn", 1}, {"tiltOn", 2},
                                               {"steeringOn", 0}};
  for (auto [op, value] : steps) {
    SCOPED_TRACE(op);
    ASSERT_TRUE(gc->callOperation(op, {}));
    EXPECT_EQ(Prefs::GetInt("controls"), value);
    EXPECT_EQ(GameManager::Instance().Controls, value);
    EXPECT_EQ(slider->activeSelf(), value == 2);
    // The bools add up as ints, so 1 means exactly one toggle is marked.
    EXPECT_EQ(marked(toggleTilt) + marked(toggleTap) + marked(toggleSteering), 1);
    EXPECT_TRUE(GameManager::Instance().isVRmode) << "the level's toggles leave viewer mode alone";
  }
  gc->SetSensitivity(2.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("Sensitivity"), 2.5f);
  EXPECT_FLOAT_EQ(CarSettings::tiltSensitivity, 2.5f);
}

TEST_F(ControlModesTest, FiveQuickTapsToggleTheFrameRateDisplay) {
  build({{}});
  frames(1);
  // The gap also follows the last tap. After four taps 0.4 s apart, the advance(0.3) below makes
  // 0.7 s since the last one, over the 0.5 s limit.
  auto tapsEvery = [&](int n, double gap) {
    for (int i = 0; i < n; ++i) {
      gc->OnButtonTap();
      advance(gap);
    }
  };
  advance(1);
  tapsEvery(4, 0.4);
  EXPECT_FALSE(fps->activeSelf());
  advance(0.3);  // more than 0.5 s since the last tap: the count restarts
  tapsEvery(4, 0.4);
  EXPECT_FALSE(fps->activeSelf());
  tapsEvery(1, 0.4);
  EXPECT_TRUE(fps->activeSelf());
  EXPECT_TRUE(gc->isFps_);
  tapsEvery(3, 0.4);  // the fifth tap began the next series: four more end it
  EXPECT_TRUE(gc->isFps_);
  tapsEvery(1, 0.4);
  EXPECT_FALSE(fps->activeSelf());
}

TEST_F(ControlModesTest, FrozenGameTimeMakesEveryTapQuick) {
  build({{}});
  frames(1);
  advance(1);
  gc->OnButtonTap();
  // Tap gaps are measured in game time, which now stands still: the 2 s steps count as zero, and
  // one tap before the freeze plus four after it make five.
  Time::setTimeScale(0.f);
  for (int i = 0; i < 4; ++i) {
    advance(2);
    gc->OnButtonTap();
  }
  EXPECT_TRUE(fps->activeSelf());
}

class FakeBus : public Component {
 public:
  int horns = 0;
  void HornPlay() { ++horns; }
  void HornStop() {}
  static void describe(TypeBuilder<FakeBus>& d) {
    d.method("HornPlay", &FakeBus::HornPlay);
    d.method("HornStop", &FakeBus::HornStop);
  }
};

TEST_F(ControlModesTest, HornTurnsSoundEffectsOn) {
  TypeRegistry::instance().add<FakeBus>("FakeBus");
  build({{}});
  // The horn is looked for on the object tagged "Buses", here the bus's model; the bus itself
  // carries "Player".
  buses[0]->child(0)->tag = "Buses";
  auto* bus = buses[0]->child(0)->AddComponent<FakeBus>();
  frames(1);
  GameManager::Instance().isSound = false;
  gc->PlayHornSoundBtnPress();
  EXPECT_TRUE(GameManager::Instance().isSound);
  EXPECT_EQ(bus->horns, 1);
}

TEST_F(ControlModesTest, ParkingModeNeverTouchesTheMinimap) {
  build({{}});
  GameManager::Instance().isParkingMode = true;
  frames(1);
  auto* canvas = miniMapCanvas->GetComponent<MiniMapCanvas>();
  // The canvas is first set to the opposite of what each call would leave outside parking mode, so
  // a call that did touch it would show.
  canvas->setEnabled(false);
  gc->OnMiniMap();
  EXPECT_FALSE(canvas->enabled());
  canvas->setEnabled(true);
  gc->CloseMiniMap();
  gc->GamePaused();
  EXPECT_TRUE(canvas->enabled());
  EXPECT_TRUE(simpleMap->activeSelf());
}

}  // namespace
}  // namespace cb::test
