// The level list and the snapping scroll lists on the shipped menu scene.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/LevelSelection.h"
#include "menu/swipe.h"
#include "platform/core/Config.h"
#include "session/GameController.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Checks the level list, the snapping scroll lists and the mode cards by what they save, what they
// put into GameManager and which scene ends up active. LevelList walks the menu to the list, and
// its helpers read each entry's look from child objects that are switched on or off. Saved keys
// are read while the menu opens, so tests write them before openList or openMenu. Tests of timed
// steps add up the settle time given to tap and the later advance calls to land before or after a
// delay.
constexpr const char* kPanel = "Canvas/LevelSelectionPanel";
const std::string kCareer = std::string(kPanel) + "/CareerList/Content";
const std::string kParking = std::string(kPanel) + "/ParkingList/Content";

class LevelList : public MenuTest {
 protected:
  /// Opens the level list in a mode (0 career, 1 parking) as the flow does.
  void openList(int mode) {
    openMenu();
    ui().StartModeSelectionPanel();
    advance(0.6);
    // The mode is set before the level panel starts, because it decides whether the career or the
    // parking list is shown.
    ui().ModeSelect(mode);
    ui().StartLevelSelectionPanel();
    advance(0.6);
    // A fatal assertion in a helper ends only the helper; the test body that called it carries on.
    ASSERT_TRUE(shown(kPanel));
  }
  LevelSelection& list() { return *at(kPanel)->GetComponent<LevelSelection>(); }
  // Indices count from zero but object names from one: k = 0 reads Level1.
  bool selectedLook(const std::string& content, int k) { return at(content + "/Level" + std::to_string(k + 1) + "/Selected")->activeSelf(); }
  bool lockedLook(const std::string& content, int k) { return at(content + "/Level" + std::to_string(k + 1) + "/Locked")->activeSelf(); }
  swipe& scroller(const std::string& content) { return *at(content)->GetComponent<swipe>(); }
};

TEST_F(LevelList, AFreshInstallPlaysCareerLevelZero) {
  openList(0);
  EXPECT_FALSE(lockedLook(kCareer, 0)) << "the first level is open from the start";
  EXPECT_TRUE(at(kCareer + "/Level1/Unlocked")->activeSelf());
  list().SelectLevel(0);
  EXPECT_EQ(Prefs::GetInt(keys::Level(0)), 1);
  // The default of -1 tells a key that was never written from one saved as 0.
  EXPECT_EQ(Prefs::GetInt(keys::SelectedLevel, -1), 0);
  EXPECT_EQ(GameManager::Instance().CLevel, 0);
  EXPECT_TRUE(selectedLook(kCareer, 0));
  EXPECT_FALSE(lockedLook(kCareer, 0));
  // Index 14 is the last career entry; the message adds one to match the object's name.
  for (int k = 1; k < 15; ++k) EXPECT_TRUE(lockedLook(kCareer, k)) << "level " << k + 1 << " is visibly locked";
}

TEST_F(LevelList, ALockedLevelChangesNothing) {
  openList(0);
  // Gives the list a known selection first, so that the refused level 3 has something to leave
  // unchanged.
  list().SelectLevel(0);
  list().SelectLevel(3);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedLevel), 0);
  EXPECT_EQ(GameManager::Instance().CLevel, 0);
  EXPECT_TRUE(selectedLook(kCareer, 0));
  EXPECT_TRUE(lockedLook(kCareer, 3));
}

TEST_F(LevelList, UnlockedLevelsShowFromTheSavedKeysWithTheSelectedOneMarked) {
  // Levels 0 to 3 are open and 4 is not, which puts the edge between open and locked right after
  // the selected one.
  for (int k = 0; k <= 3; ++k) Prefs::SetInt(keys::Level(k), 1);
  Prefs::SetInt(keys::SelectedLevel, 3);
  openList(0);
  EXPECT_EQ(GameManager::Instance().CLevel, 3);
  EXPECT_TRUE(selectedLook(kCareer, 3));
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(lockedLook(kCareer, k));
    EXPECT_FALSE(selectedLook(kCareer, k));
  }
  EXPECT_TRUE(lockedLook(kCareer, 4));
}

TEST_F(LevelList, AParkingLevelAboveFourSelectsLevelFour) {
  // Level 6 is unlocked as well, so the result of 4 comes from the upper limit and not from a
  // refused locked level.
  for (int k = 0; k <= 6; ++k) Prefs::SetInt(keys::PLevel(k), 1);
  openList(1);
  EXPECT_TRUE(shown(kParking));
  EXPECT_FALSE(shown(kCareer));
  list().SelectLevel(6);
  EXPECT_EQ(GameManager::Instance().PLevel, 4);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedPLevel), 4);
  EXPECT_TRUE(selectedLook(kParking, 4));
}

TEST_F(LevelList, SelectedParkingLevelFiveShowsNoneSelected) {
  for (int k = 0; k <= 5; ++k) Prefs::SetInt(keys::PLevel(k), 1);
  Prefs::SetInt(keys::SelectedPLevel, 5);
  // A value different from both the saved 5 and the limit 4, so the check below can tell "left
  // alone" from "overwritten".
  GameManager::Instance().PLevel = 2;
  openList(1);
  for (int k = 0; k < 5; ++k) {
    EXPECT_FALSE(selectedLook(kParking, k)) << k;
    EXPECT_FALSE(lockedLook(kParking, k)) << k;
  }
  EXPECT_EQ(GameManager::Instance().PLevel, 2);
  // Gives the scroll list time to come to rest before its centred child is read.
  advance(2.0);
  EXPECT_EQ(scroller(kParking).centred(), 4) << "an initial item past the last child is clamped to the last";
}

struct InterCase {
  int career, parking;
  bool inter;
};
// The rule is a static function of two indices, so a plain parameterised test without engine or
// scene is enough.
class Interstitial : public ::testing::TestWithParam<InterCase> {};
TEST_P(Interstitial, IsAskedForWhenEitherIndexIsAboveOne) {
  EXPECT_EQ(LevelSelection::wantsInterstitial(GetParam().career, GetParam().parking), GetParam().inter);
}
// {1, 1} stays false although the sum is 2: each index is compared on its own, and 2 is the first
// value that asks.
INSTANTIATE_TEST_SUITE_P(Rule, Interstitial,
                         ::testing::Values(InterCase{0, 0, false}, InterCase{1, 1, false}, InterCase{2, 0, true},
                                           InterCase{0, 3, true}, InterCase{14, 0, true}, InterCase{1, 2, true}));

struct CentreCase {
  int selected;  // "SelectedLevel"
  int child;     // first centred child
};
// LevelList is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second test base.
class InitialCentre : public LevelList, public ::testing::WithParamInterface<CentreCase> {};
TEST_P(InitialCentre, TheLevelListStartsOnItsItem) {
  Prefs::SetInt(keys::SelectedLevel, GetParam().selected);
  openList(0);
  advance(3.0);
  EXPECT_EQ(scroller(kCareer).centred(), GetParam().child);
  // Unloacked counts from one where centred() counts from zero: saved level 4 centres child 5 and
  // gives 6.
  EXPECT_EQ(scroller(kCareer).Unloacked, GetParam().child + 1);
  EXPECT_EQ(at("Canvas/ModeSelectionPanel/ModeList/Content")->GetComponent<swipe>()->Unloacked, 1)
      << "the mode list always starts on its first entry";
}
// Saved levels 4 and 12 start one child further on, at 5 and 13, while the others start on their
// own index, so using the saved value unchanged would fail two rows.
INSTANTIATE_TEST_SUITE_P(Rule, InitialCentre,
                         ::testing::Values(CentreCase{0, 0}, CentreCase{3, 3}, CentreCase{4, 5}, CentreCase{12, 13},
                                           CentreCase{7, 7}, CentreCase{14, 14}));

TEST_F(LevelList, TappingAnOffCentreLevelEasesItToTheCentre) {
  openList(0);
  advance(1.0);
  ASSERT_EQ(scroller(kCareer).centred(), 0);
  // Level3 is child 2. The long settle lets the easing finish, after which the centred entry has
  // full scale and the others 0.8.
  tap(kCareer + "/Level3", 3.0);
  EXPECT_EQ(scroller(kCareer).centred(), 2);
  EXPECT_NEAR(at(kCareer + "/Level3")->transform().localScale().x, 1.f, 0.02f);
  EXPECT_NEAR(at(kCareer + "/Level1")->transform().localScale().x, 0.8f, 0.02f);
  EXPECT_NE(GameObject::Find(kCareer + "/Level3"), nullptr) << "the button gets its name back after the click";
}

TEST_F(MenuTest, AListWithOneChildDoesNothing) {
  loadSceneText(R"({"objects": [{"name": "List", "components": [{"type": "swipe"}],
                    "children": [{"name": "Only"}]}]})");
  frames(5);
  auto* s = GameObject::Find("List")->GetComponent<swipe>();
  // -1 means that no child is centred; the child's scale also stays at 1 instead of being reduced.
  EXPECT_EQ(s->centred(), -1);
  EXPECT_TRUE(s->pos.empty());
  EXPECT_FLOAT_EQ(GameObject::Find("List/Only")->transform().localScale().x, 1.f);
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// Parking PLAY loads the parking scene once it ships; until then it says
// "coming soon" and stays in the menu.
TEST_F(LevelList, ParkingPlayLoadsItsSceneOrSaysComingSoon) {
  openList(1);
  list().SelectLevel(0);
  // Either branch is a pass: the test follows whether the scene is present, so it holds before and
  // after the scene is added.
  if (UiController::sceneShips("BusParkingMode")) {
    tap(std::string(kPanel) + "/Play", 1.5);
    EXPECT_EQ(engine->scenes().activeName(), "BusParkingMode");
    return;
  }
  tap(std::string(kPanel) + "/Play", 1.5);
  EXPECT_TRUE(shown("Canvas/ComingSoon"));
  EXPECT_FALSE(shown("Canvas/Loading"));
  EXPECT_EQ(engine->scenes().activeName(), "menu");
  // With the 1.5 s after the tap this makes 2.5 s, past the notice's 2 s.
  advance(1.0);
  EXPECT_FALSE(shown("Canvas/ComingSoon")) << "the notice goes after 2 s";
}

TEST_F(MenuTest, TheEventRouteCardLoadsTheEventScene) {
  openMenu();
  ui().StartModeSelectionPanel();
  advance(0.6);
  tap("Canvas/ModeSelectionPanel/ModeList/Content/Level3", 0.3);
  EXPECT_FALSE(shown("Canvas/ComingSoon"));
  // Only 0.3 s have passed of the loader's 2.5 s, so the menu must still be active.
  EXPECT_EQ(engine->scenes().activeName(), "menu");
  // The event loader: 1.5 s, the interstitial, 1 s, the banner, the scene.
  advance(2.4);
  // 0.3 + 2.4 = 2.7 s, just past the loader's 1.5 + 1 s.
  EXPECT_EQ(engine->scenes().activeName(), "BusGamePlayEvent");
}

TEST_F(MenuTest, TheTutorialCardRunsTheTutorialInTheCareerScene) {
  Prefs::SetInt(keys::Tutorial, 1);  // played before: the card replays it
  openMenu();
  EXPECT_FALSE(shown("Canvas/TutorialOffer")) << "a player who completed it is not asked";
  ui().StartModeSelectionPanel();
  advance(0.6);
  tap("Canvas/ModeSelectionPanel/ModeList/Content/Level4", 0.3);
  EXPECT_FALSE(shown("Canvas/ComingSoon"));
  EXPECT_TRUE(shown("Canvas/Loading"));
  EXPECT_TRUE(GameManager::Instance().isTutorial);
  EXPECT_FALSE(GameManager::Instance().isParkingMode);
  advance(2.6);
  // Fatal on purpose: the lookups below need the objects of this scene.
  ASSERT_EQ(engine->scenes().activeName(), "Environment");
  // Lets the new scene's objects run before their state is read.
  frames(2);
  auto* gc = at("GameController")->GetComponent<GameController>();
  EXPECT_TRUE(gc->inTutorial());
  EXPECT_TRUE(shown("TutorialBay"));
  EXPECT_TRUE(shown("HUD/Tutorial/DriveAnim"));
}

// A first launch offers the tutorial over the home screen; NOT NOW is
// remembered in the configuration (not the saved keys) and the offer does not
// come back, though the tutorial was never played.
TEST_F(MenuTest, ADeclinedTutorialOfferIsNotShownAgain) {
  openMenu();
  ASSERT_TRUE(shown("Canvas/TutorialOffer"));
  tap("Canvas/TutorialOffer/Box/NotNow");
  EXPECT_FALSE(shown("Canvas/TutorialOffer"));
  EXPECT_TRUE(gameConfig().tutorialOffered);
  // HasKey is used because reading a number could not tell a missing key from a saved 0.
  EXPECT_FALSE(Prefs::HasKey(keys::Tutorial));
  // Loading the scene again rebuilds the panel, so it stays away because of the remembered answer
  // and not because it was closed.
  openMenu();
  EXPECT_FALSE(shown("Canvas/TutorialOffer"));
  EXPECT_EQ(engine->scenes().activeName(), "menu");
}

TEST_F(MenuTest, TheOffersStartPlaysTheTutorial) {
  openMenu();
  // The short settle leaves the menu in place, so the flags are checked before the scene change
  // that follows.
  tap("Canvas/TutorialOffer/Box/Start", 0.3);
  EXPECT_FALSE(shown("Canvas/TutorialOffer"));
  EXPECT_TRUE(gameConfig().tutorialOffered);
  EXPECT_TRUE(GameManager::Instance().isTutorial);
  advance(2.6);
  EXPECT_EQ(engine->scenes().activeName(), "Environment");
}

}  // namespace
}  // namespace cb::test
