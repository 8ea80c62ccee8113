// Leaving a level through the ad breaks, on real time while game time may be
// frozen: restart, main menu, resume, next level and the viewer-mode reloads.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameManager.h"
#include "session/AdsPort.h"
#include "tests/session/LevelFixture.h"

namespace cb::test {
namespace {
using enum AdsType;

// Each test lays out a level, triggers one way out of it, then steps the clock to just before and
// just after the expected moment. The fixture logs scene loads and ad requests with their real
// times, and the tests compare those with a start time `t` taken right before the action. The ad
// controller, the mode flags and the frozen clock are set at different points of a test because
// the level reads them at different moments.
class NavigationTest : public LevelTest {
 protected:
  // CLevel must be set before the first frame, because the controller starts on that frame and
  // lays out the chosen level. The extra 0.4 s puts the tests a little way into play instead of on
  // the frame where the level has just begun.
  void play(int level = 0, int count = 3) {
    GameManager::Instance().CLevel = level;
    build(std::vector<LevelPlan>(count));
    frames(1);
    runToPlay();
    advance(0.4);
  }
};

TEST_F(NavigationTest, RestartFromTheFailedPanelWithoutAnInterstitialReloadsHalfASecondLater) {
  installAds(false);
  play();
  gc->GameOver();
  advance(3);  // the failed panel is up and game time has stopped
  // With game time at zero, a delay counted in game time would never end, so the reload below
  // shows that the restart waits on real time.
  ASSERT_EQ(Time::timeScale(), 0.f);
  const double t = now();
  gc->GameRestart();
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_FALSE(levelFailed->activeSelf());
  EXPECT_FALSE(buses[0]->activeSelf());
  advance(0.45);
  EXPECT_TRUE(loadedScenes.empty());
  advance(0.2);
  ASSERT_EQ(loadedScenes, std::vector<std::string>{"Environment"});
  // The reload is first seen at the end of a frame, so the tolerance allows about three 0.02 s
  // frames.
  EXPECT_NEAR(loadTimes[0] - t, 0.5, 0.061);
  EXPECT_EQ(adCalls(showRTopBanner, t).size(), 1u);
  EXPECT_TRUE(adCalls(intertitial, t).empty()) << "not paused: no interstitial";
}

TEST_F(NavigationTest, MainMenuFromPauseWithAnInterstitialTakesFourAndAHalfSeconds) {
  installAds(true);
  play();
  gc->GamePaused();
  EXPECT_EQ(Time::timeScale(), 1.f) << "pausing keeps game time running";
  Time::setTimeScale(0.f);  // the break must not depend on game time
  frames(1);
  const double t = now();
  gc->MainMenu();
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(adCalls(hideBigBanner, t).size(), 1u);
  // The checks fall at 0.55, 1.05, 4.35 and 4.65 s after the call: the interstitial is requested
  // at 0.5 s, the pause flag is cleared by 1.05 s, and the menu loads between the last two.
  advance(0.55);
  ASSERT_EQ(adCalls(intertitial, t).size(), 1u);
  EXPECT_NEAR(adCalls(intertitial, t)[0] - t, 0.5, 0.03);
  EXPECT_TRUE(gc->isPaused);
  advance(0.5);
  EXPECT_FALSE(gc->isPaused);
  advance(3.3);
  EXPECT_TRUE(loadedScenes.empty());
  advance(0.3);
  ASSERT_EQ(loadedScenes, std::vector<std::string>{"menu"});
  EXPECT_NEAR(loadTimes[0] - t, 4.5, 0.061);
  ASSERT_EQ(adCalls(showMTopBanner, t).size(), 1u);
  EXPECT_NEAR(adCalls(showMTopBanner, t)[0] - t, 4.5, 0.03);
  EXPECT_EQ(adCalls(hideRTopBanner, t).size(), 1u);
}

TEST_F(NavigationTest, ResumeWithoutAnInterstitialHoldsTheBusForEightTenths) {
  for (bool adController : {true, false}) {
    SCOPED_TRACE(adController);
    // Both passes share one fixture, so the scene is reloaded and the object lists are emptied;
    // otherwise buses[0] could still point at a bus of the first pass. Removing the fake
    // controller makes the second pass run without one.
    engine->scenes().loadNow("Environment");
    levelObjs.clear();
    buses.clear();
    AdsPort::install(nullptr);
    if (adController) installAds(false);
    play();
    auto* body = buses[0]->AddComponent<Rigidbody>();
    gc->GamePaused();
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(AudioListener::pause);
    EXPECT_TRUE(gamePaused->activeSelf());
    EXPECT_FALSE(screenControls->activeSelf());
    const double t = now();
    gc->GameResume();
    EXPECT_FALSE(gamePaused->activeSelf());
    EXPECT_TRUE(loading->activeSelf());
    advance(0.75);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeAll);
    advance(0.1);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FALSE(gc->isPaused);
    if (adController) {
      // The request is made although the fake answers that no interstitial is available, so
      // availability does not gate it here.
      EXPECT_EQ(adCalls(intertitial, t).size(), 1u) << "asked on every resume";
    }
  }
}

TEST_F(NavigationTest, NextParkingLevelLoadsTheParkingScene) {
  installAds(false);
  play();
  // Parking mode is switched on after play(), so the level is laid out as a career level and only
  // NextLevel sees the flag. PLevel moves from 2 to 3 at once, while the scene load comes later.
  GameManager::Instance().isParkingMode = true;
  GameManager::Instance().PLevel = 2;
  gc->NextLevel();
  EXPECT_EQ(GameManager::Instance().PLevel, 3);
  advance(1.2);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"BusParkingMode"});
}

TEST_F(NavigationTest, NextLevelAfterTheLastGoesBackToTheMenu) {
  installAds(false);
  // Index 2 is the last of three levels, so there is no next one and CLevel goes back to 0 instead
  // of becoming 3.
  play(2, 3);
  gc->GameComplete();
  advance(3);
  gc->NextLevel();
  EXPECT_FALSE(gameComplete->activeSelf());
  advance(1.2);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"menu"});
  EXPECT_EQ(GameManager::Instance().CLevel, 0);
}

TEST_F(NavigationTest, ViewerModeReloadsTheCareerSceneFiveSecondsAfterAResult) {
  struct Case {
    bool complete;
    // Both passes start at CLevel 1: completing moves on to 2, failing stays at 1 and replays the
    // level.
    int nextLevel;
  } cases[] = {{true, 2}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complete);
    engine->scenes().loadNow("Environment");
    levelObjs.clear();
    buses.clear();
    loadedScenes.clear();
    loadTimes.clear();
    // The flag has to be set before play(), since the layout is what picks the camera and hangs it
    // on the bus's Mount.
    GameManager::Instance().isVRmode = true;
    play(1, 4);
    EXPECT_TRUE(vrCamera->activeSelf());
    EXPECT_EQ(vrCamera->parent(), buses[0]->findChild("Mount"));
    EXPECT_FALSE(rccCamera->activeSelf());
    const double t = now();
    if (c.complete)
      gc->GameComplete();
    else
      gc->GameOver();
    advance(4.9);
    EXPECT_TRUE(loadedScenes.empty());
    advance(0.2);
    ASSERT_EQ(loadedScenes, std::vector<std::string>{"Environment"});
    EXPECT_NEAR(loadTimes[0] - t, 5.0, 0.041);
    EXPECT_EQ(GameManager::Instance().CLevel, c.nextLevel);
    GameManager::Instance().isVRmode = false;
  }
}

TEST_F(NavigationTest, ViewerModeEscapeTogglesThePauseOnceAllowed) {
  installAds(false);
  GameManager::Instance().isVRmode = true;
  play();
  // The key is released for a frame after each press, so that the next call counts as a new press
  // and not as one long hold.
  auto press = [&] {
    Input::setKey(KeyCode::Escape, true);
    frames(1);
    Input::setKey(KeyCode::Escape, false);
    frames(1);
  };
  GameManager::Instance().canPause = false;
  press();
  EXPECT_FALSE(gc->isPaused);
  GameManager::Instance().canPause = true;
  press();
  EXPECT_TRUE(gc->isPaused);
  press();
  // Resuming takes 0.8 s before isPaused clears, so the second toggle can be checked only after a
  // wait.
  advance(1);
  EXPECT_FALSE(gc->isPaused);
  gc->GameOver();
  press();
  EXPECT_FALSE(gc->isPaused) << "a finished level is not paused";
}

}  // namespace
}  // namespace cb::test
