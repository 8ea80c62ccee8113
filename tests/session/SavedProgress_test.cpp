// What a level's end writes to the save: one transaction, a balance that
// saturates, and reads checked against their meaning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/store/MemoryStore.h"
#include "platform/ui/Text.h"
#include "platform/store/Prefs.h"
#include "platform/store/SqliteStore.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/session/LevelFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// These tests complete a level against a real SQLite store in a temporary folder and read back
// what was written, then check the coin and sensitivity rules on their own. The fixture installs
// the store behind Prefs, so the game code writes to it unaware, and counts commits through the
// store's write-point callback. The parameterised suites below need no scene: they call the key
// helpers directly.
class SavedProgress : public LevelTest {
 protected:
  SavedProgress() {
    // The process id and test name keep tests that run in parallel out of each other's database.
    dir = fs::temp_directory_path() / ("citybus-progress-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    SqliteStoreOptions o;
    o.onWritePoint = [this](std::string_view p) {
      if (p == "committed") ++commits;
    };
    store = SqliteStore::open(dir / "settings.db", nullptr, o);
    Prefs::install(store.get());
  }
  ~SavedProgress() override {
    // Prefs is detached first so that it never holds a pointer to a destroyed store, and the store
    // is closed before its folder is deleted.
    Prefs::install(nullptr);
    store.reset();
    fs::remove_all(dir);
  }
  void playLevelThree(int coinsBefore) {
    installAds(false);
    build({{}, {}, {.reward = 500}, {}});
    GameManager::Instance().CLevel = 2;
    GameManager::Instance().isClassicMode = true;
    // The balance and the level choice are in place before the first frame, when the controller
    // starts.
    Prefs::SetInt("Coins", coinsBefore);
    frames(1);
    runToPlay();
  }
  fs::path dir;
  std::unique_ptr<SqliteStore> store;
  int commits = 0;
};

TEST_F(SavedProgress, ACompletionIsOneTransaction) {
  playLevelThree(1200);
  // Commits made during set-up are left out by counting from here.
  const int before = commits;
  gc->GameComplete();
  EXPECT_EQ(commits - before, 1) << "unlock, selection and reward must land together";
  // Finishing index 2 unlocks index 3, and the reward of 500 brings 1200 coins to 1700.
  EXPECT_EQ(store->getInt("Level3"), 1);
  EXPECT_EQ(store->getInt("Coins"), 1700);
}

TEST_F(SavedProgress, ARewardNearTheLimitSaturatesInsteadOfWrapping) {
  // The reward would pass the limit by 400, so both the save and the text on the panel must stop
  // at INT_MAX.
  playLevelThree(INT_MAX - 100);
  gc->GameComplete();
  EXPECT_EQ(store->getInt("Coins"), INT_MAX);
  EXPECT_EQ(gc->textObj.totalCoinTxt[2]->text, std::to_string(INT_MAX));
}

struct CoinsCase {
  // The inputs are wider than the result, so INT_MAX plus INT_MAX can be added without overflow
  // before it is clamped.
  long long balance, delta;
  int want;
};

class Saturation : public ::testing::TestWithParam<CoinsCase> {};

TEST_P(Saturation, HoldsTheBalanceInItsRange) {
  EXPECT_EQ(keys::SaturatedCoins(GetParam().balance, GetParam().delta), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Saturation,
                         ::testing::Values(CoinsCase{100, 50, 150}, CoinsCase{INT_MAX - 1, 500, INT_MAX},
                                           CoinsCase{INT_MAX, INT_MAX, INT_MAX}, CoinsCase{100, -500, 0},
                                           CoinsCase{0, 0, 0}));

struct SensitivityCase {
  float saved;
  float read;
};

class SavedSensitivity : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(SavedSensitivity, OutsideItsMeaningReadsAsTheDefault) {
  MemoryStore memory;
  Prefs::install(&memory);
  Prefs::SetFloat(keys::Sensitivity, GetParam().saved);
  EXPECT_EQ(keys::ReadSensitivity(), GetParam().read);
  Prefs::SetInt(keys::Coins, -5);
  EXPECT_EQ(keys::ReadCoins(), 0);
  // The store is a local variable, so it is detached before it goes out of scope.
  Prefs::install(nullptr);
}

// Zero, negative, non-finite and absurdly large values all read as 1, while 3 is still accepted as
// it stands.
INSTANTIATE_TEST_SUITE_P(Cases, SavedSensitivity,
                         ::testing::Values(SensitivityCase{0.5f, 0.5f}, SensitivityCase{3.f, 3.f},
                                           SensitivityCase{NAN, 1.f}, SensitivityCase{INFINITY, 1.f},
                                           SensitivityCase{-2.f, 1.f}, SensitivityCase{0.f, 1.f},
                                           SensitivityCase{1e30f, 1.f}));

}  // namespace
}  // namespace cb::test
