#include "platform/store/WalCheckpointer.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

namespace cb {

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::filesystem::path& file, sqlite3* writer) {
  sqlite3* own = nullptr;
  if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    spdlog::debug("saved settings: no checkpoint thread for {} ({}); SQLite checkpoints in the commits",
                  file.string(), own ? sqlite3_errmsg(own) : "out of memory");
    sqlite3_close_v2(own);
    return nullptr;
  }
  return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(own, writer));
}

WalCheckpointer::WalCheckpointer(sqlite3* own, sqlite3* writer) : own_(own), writer_(writer) {
  thread_ = std::thread([this] { run(); });
  // Replaces SQLite's automatic checkpoint, which is a hook of the same kind.
  sqlite3_wal_hook(writer_, &WalCheckpointer::afterCommit, this);
}

WalCheckpointer::~WalCheckpointer() {
  sqlite3_wal_autocheckpoint(writer_, kPagesPerCheckpoint);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  sqlite3_close_v2(own_);
}

int WalCheckpointer::afterCommit(void* self, sqlite3*, const char*, int pages) {
  auto* c = static_cast<WalCheckpointer*>(self);
  // One request per kPagesPerCheckpoint pages of log: the log only starts
  // again from the top at a commit after a checkpoint has copied all of it.
  if (pages < kPagesPerCheckpoint) {
    c->nextAt_ = kPagesPerCheckpoint;
  } else if (pages >= c->nextAt_) {
    c->nextAt_ = pages + kPagesPerCheckpoint;
    {
      std::lock_guard lock(c->mutex_);
      c->wanted_ = true;
    }
    c->wake_.notify_one();
  }
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return wanted_ || stop_; });
    if (stop_) return;
    wanted_ = false;
    lock.unlock();
    // Passive: copies what it can without waiting for the game's writes.
    int logPages = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
      spdlog::debug("saved settings: checkpoint failed ({})", sqlite3_errmsg(own_));
    done_.fetch_add(1);
    lock.lock();
  }
}

}  // namespace cb
