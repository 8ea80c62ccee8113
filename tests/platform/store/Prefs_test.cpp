// Gameplay code reaches the saved settings only through Prefs.

#include <gtest/gtest.h>

#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

namespace cb::test {
namespace {

// Prefs is process-wide: every test leaves nothing installed.
class PrefsTest : public ::testing::Test {
protected:
  void SetUp() override { Prefs::install(nullptr); }
  // Runs even when a failed assertion ends the body early, so the next test can't inherit a
  // pointer to a store that was local to this one.
  void TearDown() override { Prefs::install(nullptr); }
};

TEST_F(PrefsTest, WorksWithNothingInstalled) {
  SettingsStore* fallback = Prefs::installed();
  // The cast gives null for a null pointer too, so this checks both that a store is there and that
  // it is the in-memory kind.
  ASSERT_NE(dynamic_cast<MemoryStore*>(fallback), nullptr);

  Prefs::SetInt("PrefsTest.Coins", 12);
  Prefs::SetFloat("PrefsTest.Volume", 0.5f);
  EXPECT_EQ(Prefs::GetInt("PrefsTest.Coins"), 12);
  EXPECT_EQ(Prefs::GetFloat("PrefsTest.Volume"), 0.5f);
  // Coins was saved as an int, so the float read gives the passed default 3, not 12.
  EXPECT_EQ(Prefs::GetFloat("PrefsTest.Coins", 3.f), 3.f);
  EXPECT_TRUE(Prefs::HasKey("PrefsTest.Coins"));
  EXPECT_FALSE(Prefs::HasKey("PrefsTest.Missing"));
  EXPECT_EQ(Prefs::GetInt("PrefsTest.Missing", 8), 8);
  // The same store for the whole process, not a new one per call.
  EXPECT_EQ(Prefs::installed(), fallback);
}

TEST_F(PrefsTest, CallsGoToTheInstalledStoreUntilItIsRemoved) {
  MemoryStore mine;
  mine.setInt("PrefsTest.Level", 4);
  Prefs::install(&mine);
  EXPECT_EQ(Prefs::installed(), &mine);

  EXPECT_EQ(Prefs::GetInt("PrefsTest.Level"), 4);
  Prefs::SetInt("PrefsTest.Coins", 30);
  Prefs::SetFloat("PrefsTest.Sensitivity", 0.2f);
  EXPECT_EQ(mine.getInt("PrefsTest.Coins"), 30);
  EXPECT_EQ(mine.getFloat("PrefsTest.Sensitivity"), 0.2f);
  EXPECT_TRUE(Prefs::HasKey("PrefsTest.Level"));

  Prefs::install(nullptr);
  EXPECT_NE(Prefs::installed(), &mine);
  // Level was written only to `mine`, so finding it here would mean reads still go there. Coins
  // can't show this, as the test above may have left it in the fallback.
  EXPECT_FALSE(Prefs::HasKey("PrefsTest.Level"));
  Prefs::SetInt("PrefsTest.Coins", 1);
  EXPECT_EQ(mine.getInt("PrefsTest.Coins"), 30);
}

TEST_F(PrefsTest, ProgressSurvivesARestartThroughTheSettingsFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  // The runs read 0, 1 and 2 and write 1, 2 and 3; the first read finds no key and gives 0.
  for (int run = 1; run <= 3; ++run) {
    auto store = openSettingsOrFallback(file);
    Prefs::install(store.get());
    EXPECT_EQ(Prefs::GetInt("Runs"), run - 1);
    Prefs::SetInt("Runs", Prefs::GetInt("Runs") + 1);
    // Must come before the end of the loop body, where `store` is destroyed and Prefs would be
    // left pointing at it.
    Prefs::install(nullptr);
  }
  // Opened directly, so a memory fallback can't pass for a saved file.
  auto store = SqliteStore::open(file);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("Runs"), 3);
}

}  // namespace
}  // namespace cb::test
