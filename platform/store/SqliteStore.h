#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/store/SettingsStore.h"
#include "platform/store/StoredValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class WalCheckpointer;

// How opening the settings file went.
enum class OpenStatus {
  Ok,                    // the file was opened, or created empty
  RecoveredFromCorrupt,  // it was unreadable: kept aside (movedAside), a fresh one started
  FellBackToMemory,      // it can't be used this run (reason); the file was left as it is,
                         // unless it was unreadable and movedAside says where it went
};

struct OpenReport {
  OpenStatus status = OpenStatus::Ok;
  // FellBackToMemory only: the save could still be read, and the run plays
  // on a copy of it in memory (nothing this run does reaches the file).
  bool playingOnCopy = false;
  // Values of a kind the game cannot use (text where a number belongs, a
  // NULL sensitivity) were found: the file as it was is copied here before
  // the game overwrites them. Empty when there were none.
  std::filesystem::path wrongKindsKeptIn;
  // Changes a previous run could not write and kept beside the file, now
  // saved (0 when there were none).
  std::size_t restoredChanges = 0;
  // Where the unreadable file was kept, beside the original (its -wal/-shm
  // carry the same name plus their suffix).
  std::filesystem::path movedAside;
  // Why the file was unreadable, or why it can't be used; empty when Ok.
  std::string reason;
  // RecoveredFromCorrupt: the backup the save was restored from (the newest
  // that opened), or empty when none did and the game started on defaults.
  std::filesystem::path restoredFrom;
};

struct SqliteStoreOptions {
  // How long to wait for another program that holds the file (a second copy
  // of the game, a backup tool) when opening and closing it. Writes during
  // play never wait: a held file fails them at once and they are retried.
  std::chrono::milliseconds busyTimeout{2000};
  // Fault injection for tests: called at every point of a write where a
  // crash could happen ("begin", "row", "commit", "committed"); a test's hook
  // may end the process there.
  std::function<void(std::string_view point)> onWritePoint;
};

// The saved settings on disk: one SQLite file holding a table of typed
// key/values. Everything is read into memory when the file is opened, so
// reads never touch the disk; every write is committed at once, so a crash
// or power cut loses at most the change being written. The write-ahead log is
// copied back into the file on a thread of the store's own, never inside a save.
//
// A write that fails (disk full, the file taken by another program) is logged
// and kept in memory: the running game still sees the value, and it is saved
// with the next change that gets through, or when the store closes. A write
// never waits for a lock (a frame must not stall). Changes still unsaved at
// close are kept beside the file ("<name>.unsaved") and saved at the next
// open. A float that is not finite is never written.
class SqliteStore final : public SettingsStore {
public:
  // Opens `file`, creating it and its folders if needed. Never silently
  // loses progress:
  // - a file that isn't a settings file (not a database, damaged, someone
  //   else's tables) is kept aside as "<name>.corrupt-<UTC YYYYMMDD-HHMMSS>",
  //   with a warning in the log, and a fresh file is started;
  // - a file that can't be used right now (locked by another program, a
  //   folder that can't be written, written by a newer version of the game)
  //   is left exactly as it is and nullptr is returned, with the reason in
  //   the report: the caller plays on in memory (openSettingsOrFallback).
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file,
                                           OpenReport* report = nullptr,
                                           const SqliteStoreOptions& options = {});

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int getInt(const std::string& key, int def = 0) override;
  void setInt(const std::string& key, int value) override;
  float getFloat(const std::string& key, float def = 0.f) override;
  void setFloat(const std::string& key, float value) override;
  bool hasKey(const std::string& key) override;
  void beginBatch() override;
  void commitBatch() override;
  std::size_t pendingChanges() override { return unsavedChanges(); }
  void retryPending() override;

  const std::filesystem::path& file() const { return file_; }

  // Backups: "<folder>/backups/<name>.1" (newest) .. ".<kBackups>". An
  // unreadable file at open is replaced by the newest backup that opens
  // (after being kept aside as ever); only when none does are defaults used.
  static constexpr int kBackups = 3;
  static std::filesystem::path backupFile(const std::filesystem::path& file, int n);
  // Copies the file as committed now into backup 1 with SQLite's online
  // backup, the older ones moving down (the oldest dropped). Empty on
  // success, else why not (the backups are then as they were).
  std::string backUp();
  // Changes held in memory because writing them failed; 0 when all is saved.
  std::size_t unsavedChanges();
  // Checkpoints of the write-ahead log run so far on the store's own thread
  // (they never run inside a save); 0 without a write-ahead log.
  std::size_t checkpoints() const;

private:
  SqliteStore(std::filesystem::path file, sqlite3* db, sqlite3_stmt* upsert,
              store_detail::ValueMap values, SqliteStoreOptions options);

  void setLocked(const std::string& key, store_detail::StoredValue value);
  // Writes every unsaved key in one transaction; keeps them all on failure.
  bool flushLocked();
  bool writeRowLocked(const std::string& key, const store_detail::StoredValue& value,
                      std::string& error);
  void noteFailureLocked(const std::string& error);
  void point(std::string_view where) const;

  const std::filesystem::path file_;
  sqlite3* const db_;
  sqlite3_stmt* const upsert_;

  std::mutex mutex_;
  store_detail::ValueMap values_;
  std::set<std::string> unsaved_;
  bool failing_ = false;
  int batchDepth_ = 0;
  const SqliteStoreOptions options_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // null: SQLite checkpoints in the commits
};

// The game's way in: the settings file if it can be used (recovering from an
// unreadable one as SqliteStore::open does), else an in-memory store and an
// error in the log saying progress this run won't be saved. When the file
// cannot be written (read-only folder, full disk, held by another program)
// but can be read, the in-memory store starts with the save's values and the
// report says playingOnCopy. The report tells the caller which, so it can
// tell the player.
std::unique_ptr<SettingsStore> openSettingsOrFallback(const std::filesystem::path& file,
                                                      OpenReport* report = nullptr,
                                                      const SqliteStoreOptions& options = {});

}  // namespace cb
