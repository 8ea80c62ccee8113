// The level controller's flow on a fixture scene: start-up, instruction,
// objectives, completion and failure, the timer and its text.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/minimap/MiniMap.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/AdsPort.h"
#include "tests/session/LevelFixture.h"

namespace cb::test {
namespace {

// Drives the real controller through the fixture level and checks each stage: loading, the
// instruction panel, the two objectives, the result panels, the payment and the time limit. A test
// plans its levels with build(), sets GameManager before the first frame, since the level and bus
// are chosen there, and calls runToPlay() to get past loading. Level indices count from 0 in
// CLevel and levelNo but from 1 in texts, saved keys and event names, so CLevel 2 is "Level3".
TEST(TimerText, WholeMinutesAndSecondsWithTwoDigits) {
  struct Case {
    float seconds;
    // Fractions are dropped, not rounded: 75.9 gives 75 whole seconds, so "01:15". Times below
    // zero show as zero, and two digits are a minimum, so 6000 s gives "100:00".
    const char* text;
  } cases[] = {{75.9f, "01:15"}, {5.2f, "00:05"}, {0.4f, "00:00"}, {600.f, "10:00"},
               {59.99f, "00:59"}, {-0.3f, "00:00"}, {6000.f, "100:00"}};
  for (const Case& c : cases) EXPECT_EQ(GameController::TimerText(c.seconds), c.text) << c.seconds;
}

TEST_F(LevelTest, LevelWithoutInstructionStartsDrivingAfterTheLayout) {
  build({{}, {}, {}});
  GameManager::Instance().CLevel = 1;
  GameManager::Instance().isClassicMode = true;
  frames(1);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_TRUE(levelObjs[1]->activeSelf());
  EXPECT_FALSE(timerBox->activeSelf()) << "hidden for the first ten levels";
  // By 4.1 s the loading panel is gone and the bus is placed, but driving has not begun, so the
  // controls are still hidden.
  advance(4.1);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_FALSE(screenControls->activeSelf());
  // Start1 stands at x = 10 * 1 and y = 5; the bus takes the x but stays at the 1.5 it was built
  // with.
  EXPECT_FLOAT_EQ(buses[0]->transform().position().x, 10.f);
  EXPECT_FLOAT_EQ(buses[0]->transform().position().y, 1.5f) << "the bus keeps its own height";
  EXPECT_EQ(miniMapRoot->GetComponent<MiniMap>()->target.get(), buses[0]);
  runToPlay();
  EXPECT_EQ(gc->Objectives_, 2);
  EXPECT_FALSE(screenControls->activeSelf());
  // The controls follow the start of play after a short delay, not in the same frame.
  advance(0.36);
  EXPECT_TRUE(screenControls->activeSelf());
  EXPECT_TRUE(miniMapCanvas->GetComponent<MiniMapCanvas>()->enabled());
  EXPECT_TRUE(simpleMap->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(LevelTest, InstructionFreezesTheLevelUntilItsButton) {
  build({{.instruction = true}});
  frames(1);
  runToPlay();
  advance(0.1);
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_TRUE(instructions->activeSelf());
  EXPECT_EQ(gc->textObj.instruction_->text, "Drive to stop 0");
  EXPECT_FALSE(miniMapCanvas->GetComponent<MiniMapCanvas>()->enabled());
  // With the time scale at 0 only unscaled time moves, so no wait in game time can close the
  // panel.
  advance(10);  // real time passes, the panel stays
  EXPECT_TRUE(instructions->activeSelf());
  EXPECT_FALSE(GameManager::Instance().canPause);
  gc->InstructionCloseBtn();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(instructions->activeSelf());
  EXPECT_TRUE(miniMapCanvas->GetComponent<MiniMapCanvas>()->enabled());
  advance(0.36);
  EXPECT_TRUE(screenControls->activeSelf());
  advance(3);
  EXPECT_TRUE(GameManager::Instance().canPause) << "set when the waiting routine ends";
}

TEST_F(LevelTest, TwoObjectivesRevealTheDropOffAndCompleteTheLevel) {
  build({{}, {}});
  GameManager::Instance().isClassicMode = true;
  frames(1);
  runToPlay();
  // Objectives_ counts down from 2. The first call swaps the pick-up for the drop-off and leaves
  // 1; the second ends the level.
  gc->CheckObjectives();
  EXPECT_FALSE(levelObjs[0]->child(0)->activeSelf());
  EXPECT_TRUE(levelObjs[0]->child(1)->activeSelf());
  EXPECT_EQ(gc->Objectives_, 1);
  EXPECT_FALSE(gc->finished());
  gc->CheckObjectives();
  EXPECT_TRUE(gc->finished());
  EXPECT_TRUE(levelComplete->activeSelf());
  EXPECT_EQ(Prefs::GetInt("Coins"), 100);
  gc->CheckObjectives();  // a late stop report pays nothing more
  EXPECT_EQ(Prefs::GetInt("Coins"), 100);
}

TEST_F(LevelTest, CompletingLevelThreePaysTheRewardAndUnlocksTheNext) {
  installAds(false);
  build({{}, {}, {.reward = 500}, {}});
  GameManager::Instance().CLevel = 2;
  GameManager::Instance().isClassicMode = true;
  Prefs::SetInt("Coins", 1200);
  frames(1);
  runToPlay();
  gc->GameComplete();
  for (const auto& t : gc->textObj.rewardTxt) EXPECT_EQ(t->text, "500");
  EXPECT_EQ(gc->textObj.levelTxt[1]->text, "LEVEL : 3");
  // 1200 saved plus the reward of 500.
  EXPECT_EQ(gc->textObj.totalCoinTxt[2]->text, "1700");
  EXPECT_EQ(Prefs::GetInt("Level3"), 1);
  EXPECT_EQ(Prefs::GetInt("SelectedLevel"), 3);
  EXPECT_EQ(Prefs::GetInt("Coins"), 1700);
  // Once the level is paid, reward_ holds the new coin total and no longer the 500 of the level.
  EXPECT_EQ(gc->reward_, 1700);
  EXPECT_TRUE(levelComplete->activeSelf());
  EXPECT_FALSE(screenControls->activeSelf());
  EXPECT_TRUE(AudioListener::pause);
  EXPECT_EQ(count("LevelComp_3"), 0);
  // The events are sent a moment after the panel opens, which is why none is counted just before
  // this.
  advance(0.42);
  EXPECT_EQ(count("LevelComp_3"), 1);
  EXPECT_EQ(count("end 2"), 1);
  EXPECT_EQ(Time::timeScale(), 1.f);
  // 0.42 + 2.2 = 2.62 s since the result, just past the 2.5 s at which game time stops.
  advance(2.2);
  EXPECT_EQ(Time::timeScale(), 0.f) << "game time freezes 2.5 s after the result";
}

TEST_F(LevelTest, FailingLevelThreeReportsTheNextIndexAndPaysNothing) {
  installAds(false);
  build({{}, {}, {.reward = 500}, {}});
  GameManager::Instance().CLevel = 2;
  Prefs::SetInt("Coins", 1200);
  frames(1);
  runToPlay();
  gc->GameOver();
  EXPECT_EQ(gc->textObj.levelTxt[0]->text, "LEVEL : 3");
  EXPECT_EQ(gc->textObj.totalCoinTxt[0]->text, "1200");
  EXPECT_TRUE(levelFailed->activeSelf());
  advance(0.42);
  EXPECT_EQ(count("LevelFailed_3"), 1);
  EXPECT_EQ(count("up 3"), 1);
  EXPECT_EQ(Prefs::GetInt("Coins"), 1200);
  // A failure leaves both keys unwritten, so the next level is not unlocked.
  EXPECT_FALSE(Prefs::HasKey("Level3"));
  EXPECT_FALSE(Prefs::HasKey("SelectedLevel"));
}

TEST_F(LevelTest, LastLevelShowsTheGameCompletePanel) {
  build({{}, {}});
  // Index 1 is the last of two levels, so the game-complete panel takes the place of the usual
  // one.
  GameManager::Instance().CLevel = 1;
  frames(1);
  runToPlay();
  gc->GameComplete();
  EXPECT_TRUE(gameComplete->activeSelf());
  EXPECT_FALSE(levelComplete->activeSelf());
}

TEST_F(LevelTest, TimedLevelFailsOnceAndNeverAfterACompletion) {
  struct Case {
    bool completeFirst;
    int failures;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completeFirst);
    // events must be emptied too, or the failure counted in the first case would show up in the
    // second.
    if (gc) {  // second case: a fresh scene in the same engine
      engine->scenes().loadNow("Environment");
      gc = nullptr;
      levelObjs.clear();
      buses.clear();
      events.clear();
    }
    installAds(false);
    build({{.timed = true, .maxTime = 3.f}});
    GameManager::Instance().isTime = false;
    frames(1);
    runToPlay();
    // Longer than the 3 s limit, so a timer that ran before isTime is set would already have
    // failed the level.
    advance(5);
    EXPECT_FLOAT_EQ(gc->timer_, 3.f) << "the timer waits for the engine start";
    GameManager::Instance().isTime = true;
    EXPECT_TRUE(timeObj->activeSelf());
    // 3 - 1.5 leaves 1.5 s, shown as "00:01".
    advance(1.5);
    EXPECT_EQ(gc->textObj.timeTxt->text, "00:01");
    if (c.completeFirst) gc->GameComplete();
    const float left = gc->timer_;
    // Four times the 1.5 s left, so a second failure would have time to appear.
    advance(6);
    EXPECT_EQ(count("LevelFailed_1"), c.failures);
    EXPECT_EQ(gc->levelNo, 1) << "advanced exactly once";
    EXPECT_EQ(levelFailed->activeSelf(), c.failures == 1);
    if (c.completeFirst) {
      EXPECT_FLOAT_EQ(gc->timer_, left) << "the timer stopped with the result";
    }
  }
}

TEST_F(LevelTest, KeysCAndFEndTheLevelOnce) {
  struct Case {
    KeyCode first, second;
    bool completed;
  } cases[] = {{KeyCode::C, KeyCode::F, true}, {KeyCode::F, KeyCode::C, false}};
  for (const Case& c : cases) {
    engine->scenes().loadNow("Environment");
    levelObjs.clear();
    buses.clear();
    // Saved coins carry over from one case to the next, so they start from 0 here.
    Prefs::SetInt("Coins", 0);
    build({{.reward = 250}, {}});
    frames(1);
    runToPlay();
    Input::setKey(c.first, true);
    frames(1);
    Input::setKey(c.first, false);
    // The second key comes one frame after the level has ended and must change neither the panel
    // nor the coins. levelNo moves from 0 to 1 whichever key was first.
    Input::setKey(c.second, true);
    frames(1);
    Input::setKey(c.second, false);
    EXPECT_EQ(levelComplete->activeSelf(), c.completed);
    EXPECT_EQ(levelFailed->activeSelf(), !c.completed);
    EXPECT_EQ(Prefs::GetInt("Coins"), c.completed ? 250 : 0);
    EXPECT_EQ(gc->levelNo, 1);
  }
}

TEST_F(LevelTest, OutOfRangeLevelAndBusAreClampedToTheLast) {
  LogCapture log;
  build({{}, {.reward = 300}});
  // Both numbers lie past the end: two levels allow 0 to 1 and three buses 0 to 2, so level 1 and
  // bus 2 are used and each correction is logged.
  GameManager::Instance().CLevel = 7;
  GameManager::Instance().bus.number = 5;
  frames(1);
  runToPlay();
  EXPECT_EQ(gc->levelNo, 1);
  EXPECT_EQ(gc->reward_, 300);
  EXPECT_TRUE(levelObjs[1]->activeSelf());
  EXPECT_TRUE(buses[2]->activeSelf());
  EXPECT_FALSE(buses[0]->activeSelf());
  EXPECT_TRUE(log.contains("career level 7 is outside 0..1"));
  EXPECT_TRUE(log.contains("bus number 5 is outside 0..2"));
}

// installAds() is not called, so the null port from the fixture's constructor stays in place
// through the level and its result.
TEST_F(LevelTest, WithoutAnAdControllerTheLevelRunsAndEnds) {
  build({{}});
  frames(1);
  runToPlay();
  gc->GameComplete();
  advance(5);
  EXPECT_TRUE(gameComplete->activeSelf());
  EXPECT_TRUE(ads.empty());
}

}  // namespace
}  // namespace cb::test
