// The way out of a level and back in, on the shipped scenes: pause, MENU,
// then the menu's own buttons lead into a level again; a finished level's
// MENU shows a working menu even though game time froze behind it.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

class RoundTrip : public MenuTest {
 protected:
  /// Real seconds until the active scene is `name` (false after `limit`).
  bool waitForScene(const std::string& name, double limit) {
    for (double t = 0; t < limit; t += 0.05) {
      if (engine->scenes().activeName() == name) return true;
      advance(0.05);
    }
    return engine->scenes().activeName() == name;
  }
  /// Home → showroom → mode → controls → level list → level `n` → PLAY.
  void playFromMenu(int n) {
    advance(0.5);
    tap("Canvas/HomePanel/Play");
    tap("Canvas/BusInfoPanel/Next");
    tap("Canvas/ModeSelectionPanel/ModeList/Content/Level1");
    ASSERT_TRUE(shown("Canvas/controlSelectionPanel"));
    tap("Canvas/controlSelectionPanel/Touch");
    tap("Canvas/controlSelectionPanel/Next");
    ASSERT_TRUE(shown("Canvas/LevelSelectionPanel"));
    tap("Canvas/LevelSelectionPanel/CareerList/Content/Level" + std::to_string(n + 1));
    tap("Canvas/LevelSelectionPanel/Play", 0.1);
  }
};

TEST_F(RoundTrip, PauseMenuPlayGetsBackIntoALevel) {
  openMenu();
  playFromMenu(0);
  ASSERT_TRUE(waitForScene("Environment", 3.0));
  EXPECT_EQ(GameManager::Instance().CLevel, 0);
  advance(7.0);  // the level's start-up sequence
  ASSERT_TRUE(shown("HUD/Pause"));
  tap("HUD/Pause");
  ASSERT_TRUE(shown("HUD/Paused"));
  tap("HUD/Paused/Box/Menu", 0.1);
  ASSERT_TRUE(waitForScene("menu", 10.0));
  playFromMenu(0);
  ASSERT_TRUE(waitForScene("Environment", 3.0));
  advance(7.0);
  EXPECT_TRUE(shown("HUD/Pause")) << "the level runs again";
}

TEST_F(RoundTrip, TheMenuOpensItsPanelsAfterALevelFroze) {
  Time::setTimeScale(0.f);  // as a level leaves it 2.5 s after its result
  openMenu();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  tap("Canvas/HomePanel/Play");
  EXPECT_TRUE(shown("Canvas/BusInfoPanel"));
}

}  // namespace
}  // namespace cb::test
