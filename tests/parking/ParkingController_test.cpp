// The parking set-up and completion through the level controller.
#include <gtest/gtest.h>

#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/parking/ParkingFixture.h"

namespace cb::test {
namespace {

// Builds a parking level through the level controller and checks both ends of it: the set-up,
// where a stored level past the last is brought back to the last, and the completion, where the
// next level is unlocked and selected and the coins are paid. Each row names the level to build
// and what must follow. Both halves expect a reward of 100 coins times the level index plus one.
struct StartCase {
  int pLevel;   // GameManager.PLevel at set-up
  int played;   // level index laid out, and PLevel afterwards
};

class ParkingStartTest : public ParkingTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ParkingStartTest, PLevelPastTheLastPlaysTheLast) {
  const StartCase c = GetParam();
  build(c.pLevel);
  EXPECT_EQ(gc->levelNo, c.played);
  EXPECT_EQ(GameManager::Instance().PLevel, c.played);
  EXPECT_TRUE(gc->levels[static_cast<size_t>(c.played)].LevelObj->activeSelf());
  EXPECT_EQ(gc->reward_, 100 * (c.played + 1));
  // Only x is compared, with 0.3 of slack, so the bus need not stand exactly on its start point.
  EXPECT_NEAR(bus->transform().position().x, starts[static_cast<size_t>(c.played)]->transform().position().x, 0.3);
  EXPECT_TRUE(gc->gameObjs.screenControls->activeSelf()) << "the controls come up";
}

// Index 4 is the last level: 4 is kept, while 5 and 7 both become 4.
INSTANTIATE_TEST_SUITE_P(Levels, ParkingStartTest,
                         ::testing::Values(StartCase{0, 0}, StartCase{3, 3}, StartCase{4, 4}, StartCase{5, 4},
                                           StartCase{7, 4}));

struct CompleteCase {
  int level;
  const char* unlocked;
  int selected;
};

class ParkingCompleteTest : public ParkingTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(ParkingCompleteTest, FinishingUnlocksAndSelectsTheNextParkingLevel) {
  const CompleteCase c = GetParam();
  build(c.level);
  enterFinish();
  // The bus must have entered the finish first; the button then completes the level.
  ppm->GameCompleteBtn();
  EXPECT_EQ(Prefs::GetInt(c.unlocked), 1);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedPLevel), c.selected);
  // The third level, index 2, pays 300.
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 100 * (c.level + 1));
  EXPECT_FALSE(Prefs::HasKey(keys::Level(c.selected))) << "career progress untouched";
}

// Finishing the last level, 4, still saves PLevel5 and selects 5. The set-up rows above show that
// a start with 5 plays level 4.
INSTANTIATE_TEST_SUITE_P(Levels, ParkingCompleteTest,
                         ::testing::Values(CompleteCase{0, "PLevel1", 1}, CompleteCase{2, "PLevel3", 3},
                                           CompleteCase{4, "PLevel5", 5}));

}  // namespace
}  // namespace cb::test
