#pragma once
// Moves the settings file's write-ahead log back into the file on a thread
// of its own, so a save during play never pays for it: SQLite would
// otherwise copy the log (and wait for the disk) inside the commit that
// fills it, about one save in a thousand. Every save is still committed at
// once; only the copying moves off the frame.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace cb {

class WalCheckpointer {
 public:
  /// Log pages after which a commit asks for a checkpoint (SQLite's own default).
  static constexpr int kPagesPerCheckpoint = 1000;

  /// Takes over the checkpoints of `writer` (a connection to `file` in WAL
  /// mode) with a second connection of its own; null, leaving SQLite's own
  /// checkpoints on, when that connection cannot be opened.
  static std::unique_ptr<WalCheckpointer> start(const std::filesystem::path& file, sqlite3* writer);
  /// Hands the checkpoints back to `writer` and stops the thread.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  /// Checkpoints run so far.
  std::size_t checkpoints() const { return done_.load(); }

 private:
  WalCheckpointer(sqlite3* own, sqlite3* writer);
  static int afterCommit(void* self, sqlite3* db, const char* name, int pages);
  void run();

  sqlite3* const own_;
  sqlite3* const writer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  int nextAt_ = kPagesPerCheckpoint;  // log size of the next request (the writer's thread only)
  bool stop_ = false;
  std::atomic<std::size_t> done_{0};
  std::thread thread_;
};

}  // namespace cb
