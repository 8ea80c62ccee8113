// The settings file as a player meets it: first run, a damaged or foreign
// file, another program holding it, a folder that can't be written, and a
// disk that refuses a write mid-game. The rule throughout: progress is never
// lost without a word.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

namespace cb::test {
namespace {

using namespace std::chrono_literals;

// Short, so the tests that wait out a lock stay quick.
const SqliteStoreOptions kQuick{.busyTimeout = 50ms, .onWritePoint = {}};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int countContaining(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  int n = 0;
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& p : parts) all = all && contains(line, p);
    n += all;
  }
  return n;
}

// A settings file the game wrote earlier, with a little progress in it.
void saveProgress(const fs::path& file) {
  auto store = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(store, nullptr);
  store->setInt("Coins", 5);
  store->setFloat("Sensitivity", 0.75f);
}

// ---------------------------------------------------------------------------
// What open() does with what it finds at the path.

struct OpenCase {
  std::string name;
  std::string relPath;  // the settings file, under the scratch folder
  std::function<void(const fs::path& file)> prepare;
  OpenStatus want;
  std::string reasonHas;  // part of the report's reason
  // More checks on the kept-aside file, where it matters what is in it.
  std::function<void(const fs::path& kept)> checkKept = nullptr;
  bool hadProgress = false;  // prepare() left saveProgress()'s values to be read back
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

fs::path withName(const fs::path& p, const std::string& name) { return p.parent_path() / name; }

void makeDb(const fs::path& file, const std::string& sql) {
  RawDb db(file);
  db.exec(sql);
}

// A real settings file with many rows, then its later pages overwritten.
void damagePages(const fs::path& file) {
  {
    auto store = SqliteStore::open(file, nullptr, kQuick);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 400; ++i) store->setInt("Level" + std::to_string(i) + std::string(60, 'x'), i);
  }
  std::string bytes = readBytes(file);
  ASSERT_GT(bytes.size(), 4u * 4096);
  std::string noise = garbage(bytes.size() - 2 * 4096, 11);
  bytes.replace(2 * 4096, noise.size(), noise);
  writeBytes(file, bytes);
}

// A settings file whose table reads fine but whose header is damaged (it
// counts free pages that aren't there): only a full check of the file sees it.
void damageTheHeader(const fs::path& file) {
  ASSERT_NO_FATAL_FAILURE(saveProgress(file));
  std::string bytes = readBytes(file);
  ASSERT_GE(bytes.size(), 100u);
  bytes.replace(36, 4, std::string("\0\0\0\x09", 4));  // freelist page count
  writeBytes(file, bytes);
}

// Another program's database caught mid-write: its newest rows are only in
// the write-ahead log beside it (as after a crash).
void foreignMidWrite(const fs::path& file) {
  const fs::path live = withName(file, "live") / "other.db";
  fs::create_directories(live.parent_path());
  {
    RawDb db(live);
    db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
            "CREATE TABLE scores(name TEXT, points INTEGER); "
            "INSERT INTO scores VALUES('ann', 10);");
    fs::copy_file(live, file);
    fs::copy_file(withName(live, "other.db-wal"), withName(file, "settings.db-wal"));
  }
  fs::remove_all(live.parent_path());
}

const std::vector<OpenCase> kOpenCases = {
    {"MissingFoldersAreCreated", "saves/player1/settings.db", [](const fs::path&) {},
     OpenStatus::Ok, ""},
    {"ZeroLengthFileIsANewFile", "settings.db", [](const fs::path& f) { writeBytes(f, ""); },
     OpenStatus::Ok, ""},
    {"EarlierSaveOpens", "settings.db", saveProgress, OpenStatus::Ok, "", nullptr, true},
    {"GarbageIsKeptAside", "settings.db",
     [](const fs::path& f) { writeBytes(f, garbage(5000)); }, OpenStatus::RecoveredFromCorrupt,
     "not a database"},
    {"GarbageWithLogFilesIsKeptAsideWhole", "settings.db",
     [](const fs::path& f) {
       writeBytes(f, garbage(5000, 1));
       writeBytes(withName(f, "settings.db-wal"), garbage(3000, 2));
       writeBytes(withName(f, "settings.db-shm"), garbage(32768, 3));
     },
     OpenStatus::RecoveredFromCorrupt, "not a database"},
    {"ShortTextFileIsKeptAside", "settings.db",
     [](const fs::path& f) { writeBytes(f, "Coins=5\n"); }, OpenStatus::RecoveredFromCorrupt,
     "not a database"},
    {"DamagedPagesAreKeptAside", "settings.db", damagePages, OpenStatus::RecoveredFromCorrupt,
     ""},
    {"DamageOnlyAFullCheckSeesIsKeptAside", "settings.db", damageTheHeader,
     OpenStatus::RecoveredFromCorrupt, "freelist"},
    {"ForeignDatabaseIsKeptAside", "settings.db",
     [](const fs::path& f) {
       makeDb(f, "CREATE TABLE scores(name TEXT, points INTEGER); "
                 "INSERT INTO scores VALUES('ann', 10);");
     },
     OpenStatus::RecoveredFromCorrupt, "scores"},
    {"ForeignDatabaseMidWriteIsKeptWithItsLog", "settings.db", foreignMidWrite,
     OpenStatus::RecoveredFromCorrupt, "scores",
     [](const fs::path& kept) {
       RawDb db(kept);
       EXPECT_EQ(db.scalar("SELECT name FROM scores"), "ann");
     }},
    {"SettingsTableOfWrongShapeIsKeptAside", "settings.db",
     [](const fs::path& f) {
       makeDb(f, "CREATE TABLE settings(name TEXT, data BLOB); "
                 "INSERT INTO settings VALUES('Coins', x'05');");
     },
     OpenStatus::RecoveredFromCorrupt, "columns"},
    {"OtherProgramsFileIsKeptAside", "settings.db",
     [](const fs::path& f) {
       makeDb(f, "PRAGMA application_id = 1234; "
                 "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value);");
     },
     OpenStatus::RecoveredFromCorrupt, "another program"},
    {"NewerGamesFileIsLeftAlone", "settings.db",
     [](const fs::path& f) {
       saveProgress(f);
       makeDb(f, "PRAGMA user_version = 2;");
     },
     OpenStatus::FellBackToMemory, "newer version"},
    {"PathIsAFolder", "settings.db",
     [](const fs::path& f) { fs::create_directories(f / "inside"); },
     OpenStatus::FellBackToMemory, ""},
    {"FolderPathBlockedByAFile", "saves/settings.db",
     [](const fs::path& f) { writeBytes(f.parent_path(), "not a folder"); },
     OpenStatus::FellBackToMemory, "folder"},
};

class SqliteOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(SqliteOpen, KeepsEveryByteAndOpensWhatItCan) {
  const OpenCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.path() / c.relPath;
  ASSERT_NO_FATAL_FAILURE(c.prepare(file));
  const auto before = snapshot(dir.path());

  LogCapture log;
  OpenReport report;
  std::unique_ptr<SqliteStore> store = SqliteStore::open(file, &report, kQuick);

  ASSERT_EQ(report.status, c.want) << report.reason;
  EXPECT_TRUE(contains(report.reason, c.reasonHas)) << report.reason;
  const auto warnings = log.at(spdlog::level::warn);

  switch (c.want) {
    case OpenStatus::Ok:
      ASSERT_NE(store, nullptr);
      EXPECT_TRUE(report.movedAside.empty());
      EXPECT_TRUE(warnings.empty());
      if (c.hadProgress) {
        EXPECT_EQ(store->getInt("Coins"), 5);
        EXPECT_EQ(store->getFloat("Sensitivity"), 0.75f);
      } else {
        EXPECT_FALSE(store->hasKey("Coins"));
      }
      break;

    case OpenStatus::RecoveredFromCorrupt: {
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(report.movedAside.parent_path(), file.parent_path());
      const std::string asideName = report.movedAside.filename().string();
      EXPECT_TRUE(std::regex_match(asideName, std::regex(R"(settings\.db\.corrupt-\d{8}-\d{6})")))
          << asideName;
      // Every file that was there is still there, byte for byte, under the
      // kept-aside name.
      const auto after = snapshot(dir.path());
      for (const auto& [name, bytes] : before) {
        std::string suffix = name.substr(file.filename().string().size());
        auto moved = after.find(asideName + suffix);
        ASSERT_NE(moved, after.end()) << name << " was not kept";
        EXPECT_TRUE(moved->second == bytes) << name << " changed when kept aside";
      }
      EXPECT_EQ(countContaining(warnings, {file.string(), report.movedAside.string(),
                                           "started with defaults"}),
                1)
          << ::testing::PrintToString(warnings);
      EXPECT_FALSE(store->hasKey("Coins"));
      if (c.checkKept) c.checkKept(report.movedAside);
      break;
    }

    case OpenStatus::FellBackToMemory:
      EXPECT_EQ(store, nullptr);
      EXPECT_TRUE(report.movedAside.empty());
      EXPECT_THAT(changes(before, snapshot(dir.path())), ::testing::IsEmpty());
      return;
  }

  // Whatever was found, the store now saves for real.
  store->setInt("Coins", 77);
  store.reset();
  OpenReport again;
  store = SqliteStore::open(file, &again, kQuick);
  ASSERT_NE(store, nullptr) << again.reason;
  EXPECT_EQ(again.status, OpenStatus::Ok) << again.reason;
  EXPECT_EQ(store->getInt("Coins"), 77);
}

INSTANTIATE_TEST_SUITE_P(WhatIsOnDisk, SqliteOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return info.param.name; });

// Two bad files in the same second (or a name already taken) never overwrite
// each other: every one of them is kept.
TEST(SqliteKeepAside, NeverOverwritesAnEarlierKeptFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  // Take the names for the next few seconds, as if from earlier mishaps.
  std::vector<fs::path> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 5; ++t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    taken.push_back(dir.path() / ("settings.db.corrupt-" + std::string(stamp)));
    writeBytes(taken.back(), "earlier " + std::string(stamp));
  }
  const auto earlier = snapshot(dir.path());

  std::vector<fs::path> kept;
  for (unsigned round = 0; round < 2; ++round) {
    writeBytes(file, garbage(2000, round));
    OpenReport report;
    auto store = SqliteStore::open(file, &report, kQuick);
    ASSERT_EQ(report.status, OpenStatus::RecoveredFromCorrupt) << report.reason;
    EXPECT_TRUE(readBytes(report.movedAside) == garbage(2000, round));
    kept.push_back(report.movedAside);
  }
  EXPECT_NE(kept[0], kept[1]);
  for (const auto& [name, bytes] : earlier) EXPECT_EQ(readBytes(dir.path() / name), bytes) << name;
  for (const fs::path& k : kept) {
    EXPECT_TRUE(std::regex_match(k.filename().string(),
                                 std::regex(R"(settings\.db\.corrupt-\d{8}-\d{6}-\d+)")))
        << k;
  }
}

// Rows edited by hand into something the game can't read are skipped, with a
// warning naming them; the rest of the progress loads.
TEST(SqliteLoad, SkipsRowsItCannotReadAndKeepsTheRest) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  ASSERT_NO_FATAL_FAILURE(saveProgress(file));
  {
    RawDb db(file);
    db.exec("INSERT INTO settings VALUES ('Words', 'int', 'lots'), "
            "('TooBig', 'int', 9999999999), ('Blob', 'float', x'00')");
  }
  LogCapture log;
  OpenReport report;
  auto store = SqliteStore::open(file, &report, kQuick);
  ASSERT_NE(store, nullptr) << report.reason;
  EXPECT_EQ(report.status, OpenStatus::Ok);
  EXPECT_EQ(store->getInt("Coins"), 5);
  EXPECT_EQ(store->getFloat("Sensitivity"), 0.75f);
  const auto warnings = log.at(spdlog::level::warn);
  for (const std::string key : {"Words", "TooBig", "Blob"}) {
    EXPECT_FALSE(store->hasKey(key)) << key;
    EXPECT_EQ(countContaining(warnings, {"\"" + key + "\"", file.string()}), 1) << key;
  }
}

// ---------------------------------------------------------------------------
// Another program (a second copy of the game, a backup tool) holds the file.

class SqliteLocked : public ::testing::TestWithParam<std::string> {};

TEST_P(SqliteLocked, FallsBackToMemoryAndTouchesNothing) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  ASSERT_NO_FATAL_FAILURE(saveProgress(file));

  auto other = std::make_unique<RawDb>(file);
  other->exec("PRAGMA journal_mode = " + GetParam());
  const std::string savedBytes = readBytes(file);
  other->exec("BEGIN EXCLUSIVE");

  LogCapture log;
  OpenReport report;
  EXPECT_EQ(SqliteStore::open(file, &report, kQuick), nullptr);
  EXPECT_EQ(report.status, OpenStatus::FellBackToMemory);
  EXPECT_TRUE(contains(report.reason, "locked")) << report.reason;

  OpenReport fallbackReport;
  std::unique_ptr<SettingsStore> store = openSettingsOrFallback(file, &fallbackReport, kQuick);
  ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
  EXPECT_EQ(fallbackReport.status, OpenStatus::FellBackToMemory);
  store->setInt("Coins", 99);  // the run goes on in memory
  EXPECT_EQ(store->getInt("Coins"), 99);
  EXPECT_EQ(countContaining(log.at(spdlog::level::err), {file.string(), "won't be saved"}), 1)
      << ::testing::PrintToString(log.at(spdlog::level::err));
  EXPECT_TRUE(log.at(spdlog::level::warn).empty());

  // Nothing was moved aside or changed; once the other program lets go, the
  // earlier progress is all there.
  EXPECT_TRUE(readBytes(file) == savedBytes) << "the held file changed";
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(contains(entry.path().filename().string(), "corrupt")) << entry.path();
  }
  other->exec("ROLLBACK");
  other.reset();
  OpenReport again;
  auto reopened = SqliteStore::open(file, &again, kQuick);
  ASSERT_NE(reopened, nullptr) << again.reason;
  EXPECT_EQ(reopened->getInt("Coins"), 5);
  EXPECT_EQ(reopened->getFloat("Sensitivity"), 0.75f);
}

INSTANTIATE_TEST_SUITE_P(JournalModes, SqliteLocked, ::testing::Values("DELETE", "WAL"),
                         [](const auto& info) { return info.param; });

TEST(SqliteFallback, GivesTheFileWhenItCanBeUsed) {
  TempDir dir;
  LogCapture log;
  OpenReport report;
  auto store = openSettingsOrFallback(dir.path() / "settings.db", &report, kQuick);
  EXPECT_EQ(report.status, OpenStatus::Ok);
  EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  EXPECT_TRUE(log.at(spdlog::level::err).empty());
}

// ---------------------------------------------------------------------------
// Saving during the game.

TEST(SqliteWrites, AreInTheFileAtOnce) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  auto store = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(store, nullptr);
  store->setInt("Coins", 42);
  store->setFloat("Sensitivity", 0.5f);

  // Seen by another connection while the game is still running: a crash now
  // would lose nothing.
  RawDb other(file);
  EXPECT_EQ(other.scalar("SELECT value FROM settings WHERE key = 'Coins'"), "42");
  EXPECT_EQ(other.scalar("SELECT value FROM settings WHERE key = 'Sensitivity'"), "0.5");
  EXPECT_EQ(other.scalar("PRAGMA journal_mode"), "wal");
}

// A long game saves thousands of times: the write-ahead log is copied back
// into the file by the store's own thread (not inside a save), the saves go
// on meanwhile, and a clean close leaves one file with everything in it.
TEST(SqliteWrites, TheLogIsCopiedBackWhileTheGameGoesOnSaving) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  auto store = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(store, nullptr);
  int saves = 0;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (store->checkpoints() == 0 && saves < 200000 && std::chrono::steady_clock::now() < until)
    store->setInt("Coins", ++saves);
  EXPECT_GE(store->checkpoints(), 1u) << saves << " saves";
  EXPECT_EQ(store->unsavedChanges(), 0u);
  {
    RawDb other(file);
    EXPECT_EQ(other.scalar("SELECT value FROM settings WHERE key = 'Coins'"), std::to_string(saves));
  }
  store.reset();
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  auto reopened = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->getInt("Coins"), saves);
}

TEST(SqliteWrites, AFailedSaveIsKeptAndSavedWithTheNextChange) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  auto store = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(store, nullptr);
  store->setInt("Coins", 5);

  LogCapture log;
  RawDb other(file);
  other.exec("BEGIN EXCLUSIVE");
  store->setInt("Coins", 9);
  store->setFloat("Volume", 0.25f);
  // The game sees its changes even though the disk refused them.
  EXPECT_EQ(store->getInt("Coins"), 9);
  EXPECT_EQ(store->getFloat("Volume"), 0.25f);
  EXPECT_EQ(store->unsavedChanges(), 2u);
  const auto errors = log.at(spdlog::level::err);
  EXPECT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_EQ(countContaining(errors, {"\"Coins\"", file.string()}), 1);

  other.exec("ROLLBACK");
  store->setInt("Level", 3);
  EXPECT_EQ(store->unsavedChanges(), 0u);
  EXPECT_EQ(countContaining(log.at(spdlog::level::info), {"works again"}), 1);

  store.reset();
  auto reopened = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->getInt("Coins"), 9);
  EXPECT_EQ(reopened->getFloat("Volume"), 0.25f);
  EXPECT_EQ(reopened->getInt("Level"), 3);
}

TEST(SqliteWrites, ChangesStillUnsavedAtCloseAreNamedInTheLog) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  auto store = SqliteStore::open(file, nullptr, kQuick);
  ASSERT_NE(store, nullptr);

  LogCapture log;
  RawDb other(file);
  other.exec("BEGIN EXCLUSIVE");
  store->setInt("Level7", 1);
  store.reset();
  EXPECT_EQ(countContaining(log.at(spdlog::level::err), {"could not be saved", "Level7"}), 1)
      << ::testing::PrintToString(log.at(spdlog::level::err));
}

// ---------------------------------------------------------------------------
// Folders and files the player's account can't write. Root writes anywhere,
// so these only mean something for an ordinary user.

struct ReadOnlyCase {
  std::string name;
  bool saveFirst;       // an earlier save is there
  std::string relPath;  // the settings file, under the scratch folder
  fs::path lockedDown;  // made read-only, relative to the scratch folder
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class SqliteReadOnly : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(SqliteReadOnly, FallsBackAndTouchesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
  const ReadOnlyCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.path() / c.relPath;
  fs::create_directories(dir.path() / "data");
  if (c.saveFirst) {
    ASSERT_NO_FATAL_FAILURE(saveProgress(file));
  }
  const fs::path lockedDown = dir.path() / c.lockedDown;
  fs::permissions(lockedDown, fs::perms::owner_write | fs::perms::group_write |
                                  fs::perms::others_write,
                  fs::perm_options::remove);
  const auto before = snapshot(dir.path());

  LogCapture log;
  OpenReport report;
  std::unique_ptr<SettingsStore> store = openSettingsOrFallback(file, &report, kQuick);
  EXPECT_EQ(report.status, OpenStatus::FellBackToMemory) << report.reason;
  EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
  EXPECT_EQ(countContaining(log.at(spdlog::level::err), {file.string(), "won't be saved"}), 1);
  EXPECT_THAT(changes(before, snapshot(dir.path())), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Permissions, SqliteReadOnly,
    ::testing::Values(ReadOnlyCase{"NewFileInReadOnlyFolder", false, "data/settings.db", "data"},
                      ReadOnlyCase{"NewFolderInReadOnlyFolder", false, "data/sub/settings.db",
                                   "data"},
                      ReadOnlyCase{"SavedFileInReadOnlyFolder", true, "data/settings.db", "data"},
                      ReadOnlyCase{"ReadOnlySavedFile", true, "data/settings.db",
                                   "data/settings.db"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cb::test
