// Backups of the settings file: a rotating set of three made with SQLite's
// online backup, and an unreadable file at start replaced by the newest
// backup that opens (the unreadable one still kept aside).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/SqliteStore.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

void spoil(const fs::path& f) {
  std::ofstream(f, std::ios::binary | std::ios::trunc) << "this is not a settings file";
}

class SqliteBackups : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path file() { return dir.path() / "settings.db"; }
  /// Saves Coins = `coins` and backs up, as a level's end does.
  void levelEnds(int coins) {
    auto s = SqliteStore::open(file());
    ASSERT_TRUE(s);
    s->setInt("Coins", coins);
    ASSERT_EQ(s->backUp(), "");
  }
  int coinsIn(const fs::path& f) {
    auto s = SqliteStore::open(f);
    return s ? s->getInt("Coins", -1) : -1;
  }
};

// Four level ends: the last three saves are kept, newest first.
TEST_F(SqliteBackups, KeepsTheLastThreeNewestFirst) {
  for (int coins : {100, 200, 300, 400}) levelEnds(coins);
  EXPECT_EQ(coinsIn(SqliteStore::backupFile(file(), 1)), 400);
  EXPECT_EQ(coinsIn(SqliteStore::backupFile(file(), 2)), 300);
  EXPECT_EQ(coinsIn(SqliteStore::backupFile(file(), 3)), 200);
  EXPECT_FALSE(fs::exists(SqliteStore::backupFile(file(), 4)));
}

// The settings file turns out unreadable at start: it is kept aside and the
// newest backup that opens takes its place; a spoilt newest backup is passed
// over for the next.
TEST_F(SqliteBackups, AnUnreadableFileComesBackFromTheNewestGoodBackup) {
  for (int coins : {100, 200, 300}) levelEnds(coins);
  struct Case {
    const char* name;
    bool spoilNewest;
    int coins;
    int from;
  };
  for (const Case& c : {Case{"newest good", false, 300, 1}, Case{"newest spoilt", true, 200, 2}}) {
    SCOPED_TRACE(c.name);
    if (c.spoilNewest) spoil(SqliteStore::backupFile(file(), 1));
    spoil(file());
    OpenReport r;
    auto s = SqliteStore::open(file(), &r);
    ASSERT_TRUE(s);
    EXPECT_EQ(r.status, OpenStatus::RecoveredFromCorrupt);
    EXPECT_EQ(r.restoredFrom, SqliteStore::backupFile(file(), c.from));
    EXPECT_EQ(s->getInt("Coins", -1), c.coins);
    ASSERT_FALSE(r.movedAside.empty());
    std::ifstream kept(r.movedAside);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "this is not a settings file") << "the unreadable file is kept as it was";
  }
}

// No backup opens: the game starts on defaults, as without backups.
TEST_F(SqliteBackups, WithNoGoodBackupTheGameStartsFresh) {
  levelEnds(100);
  spoil(SqliteStore::backupFile(file(), 1));
  spoil(file());
  OpenReport r;
  auto s = SqliteStore::open(file(), &r);
  ASSERT_TRUE(s);
  EXPECT_EQ(r.status, OpenStatus::RecoveredFromCorrupt);
  EXPECT_TRUE(r.restoredFrom.empty());
  EXPECT_FALSE(s->hasKey("Coins"));
}

}  // namespace
}  // namespace cb
