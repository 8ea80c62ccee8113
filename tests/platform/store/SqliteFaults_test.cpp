// Progress under faults: a kill at every point of a multi-key save, a file
// held by another program through the end of a level, values of the wrong
// kind, a save that can only be read, two copies on one data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "platform/store/DataDirLock.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace cb::test {
namespace {

using namespace std::chrono_literals;

const SqliteStoreOptions kQuickClose{.busyTimeout = 50ms, .onWritePoint = {}};

int countContaining(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  int n = 0;
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    n += all;
  }
  return n;
}

// A level's completion as the game saves it: unlock, selection, reward.
void completeLevel(SettingsStore& s, int coins) {
  s.beginBatch();
  s.setInt("Level3", 1);
  s.setInt("SelectedLevel", 3);
  s.setInt("Coins", coins);
  s.commitBatch();
}

fs::path startingSave(const TempDir& dir) {
  const fs::path file = dir.path() / "settings.db";
  auto store = SqliteStore::open(file);
  EXPECT_NE(store, nullptr);
  store->setInt("Coins", 1200);
  store->setInt("SelectedLevel", 2);
  return file;
}

// The n-th write point of the completion ends the process as a kill would.
class KillDuringCompletion : public ::testing::TestWithParam<int> {};

TEST_P(KillDuringCompletion, KeepsAllOfItOrNone) {
  TempDir dir;
  const fs::path file = startingSave(dir);
  const int killAt = GetParam();
  EXPECT_EXIT(
      {
        int seen = 0;
        SqliteStoreOptions o;
        o.onWritePoint = [&](std::string_view) {
          if (++seen == killAt) ::_exit(9);
        };
        auto store = SqliteStore::open(file, nullptr, o);
        if (store) completeLevel(*store, 1700);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(9), "");
  auto after = SqliteStore::open(file);
  ASSERT_NE(after, nullptr);
  // begin, three rows and the commit come before the transaction is durable.
  const bool landed = killAt > 5;
  EXPECT_EQ(after->getInt("Coins"), landed ? 1700 : 1200);
  EXPECT_EQ(after->getInt("SelectedLevel"), landed ? 3 : 2);
  EXPECT_EQ(after->hasKey("Level3"), landed) << "a level unlocked without its reward, or the reverse";
}

INSTANTIATE_TEST_SUITE_P(EveryWritePoint, KillDuringCompletion, ::testing::Range(1, 7));

// Another program holds the file as the level ends: the save fails at once
// (a 60 s busy timeout would show as a test that takes minutes), the game
// plays on with its progress, and the next retry after the release saves it.
TEST(HeldFile, NeverStallsAWriteAndTheRetrySavesItAfterTheRelease) {
  TempDir dir;
  const fs::path file = startingSave(dir);
  auto store = SqliteStore::open(file, nullptr, SqliteStoreOptions{.busyTimeout = 60s, .onWritePoint = {}});
  ASSERT_NE(store, nullptr);
  {
    RawDb other(file);
    other.exec("BEGIN EXCLUSIVE");
    completeLevel(*store, 1700);
    for (int i = 0; i < 3; ++i) store->retryPending();
    EXPECT_EQ(store->pendingChanges(), 3u);
    EXPECT_EQ(store->getInt("Coins"), 1700) << "the game plays on with its progress";
    other.exec("ROLLBACK");
  }
  store->retryPending();
  EXPECT_EQ(store->pendingChanges(), 0u);
  RawDb check(file);
  EXPECT_EQ(check.scalar("SELECT value FROM settings WHERE key = 'Coins'"), "1700");
  EXPECT_EQ(check.scalar("SELECT value FROM settings WHERE key = 'Level3'"), "1");
}

// Held until after the game closes: the progress is kept beside the file and
// saved by the next start.
TEST(HeldFile, ThroughTheCloseKeepsTheProgressForTheNextStart) {
  TempDir dir;
  const fs::path file = startingSave(dir);
  auto store = SqliteStore::open(file, nullptr, kQuickClose);
  ASSERT_NE(store, nullptr);
  LogCapture log;
  {
    RawDb other(file);
    other.exec("BEGIN EXCLUSIVE");
    completeLevel(*store, 1700);
    store.reset();
    other.exec("ROLLBACK");
  }
  EXPECT_TRUE(fs::exists(dir.path() / "settings.db.unsaved"));
  EXPECT_EQ(countContaining(log.at(spdlog::level::err), {"kept them in", "Level3"}), 1)
      << ::testing::PrintToString(log.at(spdlog::level::err));

  OpenReport report;
  auto next = SqliteStore::open(file, &report);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(report.restoredChanges, 3u);
  EXPECT_EQ(next->getInt("Coins"), 1700);
  EXPECT_EQ(next->getInt("Level3"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "settings.db.unsaved"));
}

struct WrongKind {
  const char* name;
  const char* row;  ///< values for (key, kind, value)
  const char* key;
};

class WrongKindValue : public ::testing::TestWithParam<WrongKind> {};

// The game reads the default, and the original is kept in a copy of the file
// before the next save overwrites it.
TEST_P(WrongKindValue, IsKeptAsideBeforeTheNextSaveOverwritesIt) {
  TempDir dir;
  const fs::path file = startingSave(dir);
  {
    RawDb db(file);
    db.exec(std::string("INSERT OR REPLACE INTO settings VALUES ") + GetParam().row);
  }
  OpenReport report;
  auto store = SqliteStore::open(file, &report);
  ASSERT_NE(store, nullptr);
  const std::string key = GetParam().key;
  EXPECT_FALSE(store->hasKey(key));
  EXPECT_EQ(store->getFloat(key, 1.f), 1.f);
  ASSERT_FALSE(report.wrongKindsKeptIn.empty());
  store->setInt(key, 7);
  store.reset();
  RawDb aside(report.wrongKindsKeptIn);
  EXPECT_NE(aside.scalar("SELECT quote(value) FROM settings WHERE key = '" + key + "'"), "7");
  EXPECT_EQ(aside.scalar("SELECT value FROM settings WHERE key = 'SelectedLevel'"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongKindValue,
    ::testing::Values(WrongKind{"TextForAnInt", "('Coins', 'int', 'lots')", "Coins"},
                      WrongKind{"BlobForAnInt", "('Coins', 'int', x'0102')", "Coins"},
                      WrongKind{"RealForAnInt", "('Coins', 'int', 2.5)", "Coins"},
                      WrongKind{"NullSensitivity", "('Sensitivity', 'float', NULL)", "Sensitivity"},
                      WrongKind{"InfiniteSensitivity", "('Sensitivity', 'float', 1e999)", "Sensitivity"},
                      WrongKind{"TooBigForAFloat", "('Sensitivity', 'float', 1e300)", "Sensitivity"}),
    [](const auto& info) { return std::string(info.param.name); });

// Held at start: the save is still read and played on in memory, with the true reason.
TEST(HeldAtStart, PlaysOnACopyOfTheSave) {
  TempDir dir;
  const fs::path file = startingSave(dir);
  RawDb other(file);
  other.exec("BEGIN EXCLUSIVE");
  other.exec("UPDATE settings SET value = value WHERE key = 'Coins'");
  OpenReport report;
  LogCapture log;
  auto store = openSettingsOrFallback(file, &report, kQuickClose);
  EXPECT_EQ(report.status, OpenStatus::FellBackToMemory);
  EXPECT_TRUE(report.playingOnCopy);
  EXPECT_NE(report.reason.find("another program holds the file"), std::string::npos) << report.reason;
  ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
  EXPECT_EQ(store->getInt("Coins"), 1200) << "the run must not start at 0 coins";
  EXPECT_EQ(countContaining(log.at(spdlog::level::err), {"copy of the save", "won't be saved"}), 1);
}

TEST(DataFolder, ASecondCopyIsRefusedUntilTheFirstEnds) {
  TempDir dir;
  std::string why;
  auto first = DataDirLock::acquire(dir.path(), why);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DataDirLock::acquire(dir.path(), why), nullptr);
  EXPECT_NE(why.find("another copy of the game (process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << why;
  EXPECT_NE(why.find(dir.path().string()), std::string::npos) << why;
  first.reset();
  EXPECT_NE(DataDirLock::acquire(dir.path(), why), nullptr);
}

}  // namespace
}  // namespace cb::test
