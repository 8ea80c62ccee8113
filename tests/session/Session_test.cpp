// Session state, saved-key names and the splash scene.
#include <gtest/gtest.h>

#include "platform/core/SceneManager.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// The first tests check plain state: the single GameManager, the spelling and lookup of saved
// keys, and the reset of the shared driving values. The splash tests then run the real splash
// scene in an engine and step it past its delay. The session objects are shared by the whole
// process, so tests reset them or set their own values before checking.
TEST(GameManagerState, OneInstanceStartingAtZeroAndFalse) {
  GameManager& gm = GameManager::Instance();
  gm.resetForTests();
  EXPECT_EQ(&gm, &GameManager::Instance());
  // The nested bus must be the same object too, not a copy made on each call.
  EXPECT_EQ(&gm.bus, &GameManager::Instance().bus);
  EXPECT_EQ(gm.CLevel, 0);
  EXPECT_EQ(gm.gyroSensitivity_, 0.f);
  EXPECT_FALSE(gm.isTime || gm.isMusic || gm.isSound || gm.isVRmode || gm.isParkingMode ||
               gm.isClassicMode);
  EXPECT_EQ(gm.bus.number, 0);
}

TEST(SavedKeyNames, IndexedKeysAreThePrefixAndThePlainDecimalIndex) {
  EXPECT_EQ(keys::Level(3), "Level3");
  EXPECT_EQ(keys::PLevel(0), "PLevel0");
  EXPECT_EQ(keys::Part("color", 2), "color2");
  EXPECT_EQ(keys::Bus(1), "bus1");
  EXPECT_EQ(keys::Day(6), "day6");
}

TEST(SavedKeyNames, LookupKnowsEveryKeyAndNothingElse) {
  struct Case {
    const char* key;
    bool known;
    keys::KeyType type;
  };
  // Lookup is case-sensitive and takes only the form the key builders produce: "Level" lacks its
  // index, and "Level03" has a leading zero that Level(3) would never write.
  const Case cases[] = {
      {"Coins", true, keys::KeyType::Int},       {"Level0", true, keys::KeyType::Int},
      {"Level14", true, keys::KeyType::Int},     {"PLevel5", true, keys::KeyType::Int},
      {"Sensitivity", true, keys::KeyType::Float}, {"controls", true, keys::KeyType::Int},
      {"SelectedHorn", true, keys::KeyType::Int}, {"horn4", true, keys::KeyType::Int},
      {"day6", true, keys::KeyType::Int},        {"Screens", true, keys::KeyType::Int},
      {"coins", false, {}},                       {"Level", false, {}},
      {"Level03", false, {}},                     {"Levelx", false, {}},
      {"Controls", false, {}},                    {"SelectedLevel1", false, {}},
  };
  for (const Case& c : cases) {
    auto k = keys::lookup(c.key);
    EXPECT_EQ(k.has_value(), c.known) << c.key;
    // The guard keeps a failed lookup from being dereferenced. The type in the rows for unknown
    // keys is only a filler and is never compared.
    if (k && c.known) {
      EXPECT_EQ(k->type, c.type) << c.key;
    }
  }
  EXPECT_FLOAT_EQ(keys::lookup("Sensitivity")->defaultValue, 1.0f);
}

TEST(SharedDrivingValues, ResetClearsAxesFlagsAndCounters) {
  // Values other than the defaults come first, so that a reset which did nothing would fail.
  omni::haxis = 0.5f;
  omni::can_drive = true;
  omni::tswari = 7;
  omni::reset();
  EXPECT_EQ(omni::haxis, 0.f);
  EXPECT_FALSE(omni::can_drive);
  EXPECT_EQ(omni::tswari, 0);
}

class Splash : public EngineTest {};

TEST_F(Splash, OpensBuildIndexOneAfterOneAndAHalfSecondsOfGameTime) {
  ASSERT_EQ(engine->scenes().loadNow("splash"), "");
  double switchedAt = -1;
  // Added after the splash has loaded, so it records only the later change to the menu.
  engine->scenes().onSceneLoaded.push_back([&](const std::string& name) {
    if (name == "menu") switchedAt = engine->clock().unscaledTime;
  });
  // The splash opens whatever stands at index 1, so this ties that index to the scene name checked
  // below.
  ASSERT_EQ(engine->scenes().sceneAtIndex(1), "menu");
  // The steps end at about 1.48 and 1.58 s, around the 1.5 s delay, and the switch may come up to
  // one frame late.
  advance(1.48, 1.0 / 60);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "splash");
  advance(0.1, 1.0 / 60);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "menu");
  EXPECT_NEAR(switchedAt, 1.5, 1.0 / 60 + 1e-6);
}

TEST_F(Splash, WaitsLongerWhileGameTimeIsFrozen) {
  ASSERT_EQ(engine->scenes().loadNow("splash"), "");
  // One frame runs first, so the splash has started its wait before time is frozen.
  frames(1);
  Time::setTimeScale(0.f);
  advance(3.0);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "splash");
  Time::setTimeScale(1.f);
  // The 3 s spent frozen did not count, so nearly the whole 1.5 s still has to pass here.
  advance(1.6);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "menu");
}

}  // namespace
}  // namespace cb::test
