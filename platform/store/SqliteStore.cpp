#include "platform/store/SqliteStore.h"

#include <sqlite3.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/WalCheckpointer.h"

namespace cb {
namespace fs = std::filesystem;
using store_detail::StoredValue;
using store_detail::ValueMap;

namespace {

// Bump kFormat when the table changes; a file with a higher number was
// written by a newer game and is left alone.
constexpr int kFormat = 1;
constexpr int kApplicationId = 0x43427573;  // "CBus" in the file header

// `value` has no declared type on purpose: SQLite then keeps each value
// exactly as bound (a float 3.0 stays a float, -0.0 keeps its sign).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind TEXT NOT NULL CHECK (kind IN ('int', 'float')), "
    "value)";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

const std::vector<std::string> kColumns = {"key", "kind", "value"};

// Owners for the raw handles while a file is being opened.
struct DbHandle {
  sqlite3* db = nullptr;
  DbHandle() = default;
  DbHandle(DbHandle&& other) noexcept : db(other.release()) {}
  DbHandle& operator=(DbHandle&& other) noexcept {
    if (this != &other) {
      close();
      db = other.release();
    }
    return *this;
  }
  ~DbHandle() { close(); }
  void close() { sqlite3_close_v2(release()); }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

struct StmtHandle {
  sqlite3_stmt* stmt = nullptr;
  StmtHandle() = default;
  StmtHandle(StmtHandle&& other) noexcept : stmt(other.release()) {}
  StmtHandle& operator=(StmtHandle&& other) noexcept {
    if (this != &other) {
      sqlite3_finalize(stmt);
      stmt = other.release();
    }
    return *this;
  }
  ~StmtHandle() { sqlite3_finalize(stmt); }
  sqlite3_stmt* release() { return std::exchange(stmt, nullptr); }
};

// Runs one statement to the end, handing each row to onRow. Returns SQLITE_OK
// or the failing result code.
template <typename OnRow>
int run(sqlite3* db, const char* sql, OnRow&& onRow) {
  StmtHandle s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) onRow(s.stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int run(sqlite3* db, const char* sql) {
  return run(db, sql, [](sqlite3_stmt*) {});
}

std::string columnText(sqlite3_stmt* s, int col) {
  const unsigned char* text = sqlite3_column_text(s, col);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
              : std::string();
}

// What trying to open the file found.
enum class Verdict {
  Good,        // opened; db/upsert/values are set
  Unreadable,  // not a settings file we can read: keep it aside, start fresh
  Unusable,    // can't be used now, through no fault of the file: leave it be
};

struct Attempt {
  Verdict verdict = Verdict::Good;
  std::string reason;
  fs::path file;
  int wrongKinds = 0;  // rows loadValues could not use
  DbHandle db;
  StmtHandle upsert;  // declared after db: finalized before it closes
  ValueMap values;
};

void fail(Attempt& a, Verdict verdict, std::string reason) {
  a.verdict = verdict;
  a.reason = std::move(reason);
}

std::string messageFor(const Attempt& a, int rc) {
  return a.db.db ? sqlite3_errmsg(a.db.db) : sqlite3_errstr(rc);
}

// Sorts an SQLite failure into damaged file vs. can't-use-it-now.
void failWith(Attempt& a, int rc, const SqliteStoreOptions& options) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      fail(a, Verdict::Unreadable, messageFor(a, rc));
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      fail(a, Verdict::Unusable,
           fmt::format("another program holds the file (still locked after {} ms)",
                       options.busyTimeout.count()));
      break;
    case SQLITE_FULL:
      fail(a, Verdict::Unusable, "the disk is full");
      break;
    default: {
      // The folder or the file cannot be written: say so in the system's
      // words, not with whatever errno a probe for a side file left behind.
      const fs::path folder = a.file.has_parent_path() ? a.file.parent_path() : fs::path(".");
      if (::access(folder.c_str(), W_OK) != 0) {
        fail(a, Verdict::Unusable,
             fmt::format("the folder {} cannot be written ({})", folder.string(), std::strerror(errno)));
        break;
      }
      std::error_code ec;
      if (fs::exists(a.file, ec) && ::access(a.file.c_str(), W_OK) != 0) {
        fail(a, Verdict::Unusable, fmt::format("the file cannot be written ({})", std::strerror(errno)));
        break;
      }
      // SQLite's words plus the system's, e.g. "unable to open database file
      // (Permission denied)".
      std::string reason = messageFor(a, rc);
      if (int err = a.db.db ? sqlite3_system_errno(a.db.db) : 0; err != 0) {
        reason += fmt::format(" ({})", std::strerror(err));
      }
      fail(a, Verdict::Unusable, std::move(reason));
      break;
    }
  }
}

int pragmaInt(sqlite3* db, const char* sql, int& out) {
  return run(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int(s, 0); });
}

// Checks, without writing, that the file is a settings file of ours (or an
// empty one). Leaves `a` failed if it isn't ours to use.
int checkContents(Attempt& a) {
  sqlite3* db = a.db.db;
  int appId = 0, format = 0;
  std::vector<std::string> tables;
  if (int rc = pragmaInt(db, "PRAGMA application_id", appId); rc != SQLITE_OK) return rc;
  if (int rc = pragmaInt(db, "PRAGMA user_version", format); rc != SQLITE_OK) return rc;
  int rc = run(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
               [&](sqlite3_stmt* s) { tables.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return rc;

  if (appId != 0 && appId != kApplicationId) {
    fail(a, Verdict::Unreadable,
         fmt::format("it belongs to another program (application id {:#x})",
                     static_cast<unsigned>(appId)));
    return SQLITE_OK;
  }
  if (format > kFormat) {
    fail(a, Verdict::Unusable,
         fmt::format("it was saved by a newer version of the game (format {}, this one reads {})",
                     format, kFormat));
    return SQLITE_OK;
  }
  if (tables.empty()) return SQLITE_OK;  // a new file; the table is made on first open

  std::vector<std::string> columns;
  rc = run(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid",
           [&](sqlite3_stmt* s) { columns.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return rc;
  if (columns.empty()) {
    fail(a, Verdict::Unreadable,
         fmt::format("it holds no settings table, only: {}", fmt::join(tables, ", ")));
  } else if (columns != kColumns) {
    fail(a, Verdict::Unreadable,
         fmt::format("its settings table has columns ({}) instead of ({})",
                     fmt::join(columns, ", "), fmt::join(kColumns, ", ")));
  }
  return SQLITE_OK;
}

// Reads every row into memory. A row the game can't make sense of (edited
// by hand, say; a NULL or out-of-range float) is skipped with a warning and
// counted: open() keeps a copy of the file before anything overwrites it.
int loadValues(Attempt& a, const fs::path& file) {
  return run(a.db.db, "SELECT key, kind, value FROM settings", [&](sqlite3_stmt* s) {
    std::string key = columnText(s, 0);
    std::string kind = columnText(s, 1);
    int type = sqlite3_column_type(s, 2);
    if (kind == "int" && type == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        a.values[key] = static_cast<int>(v);
        return;
      }
    } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      const auto v = static_cast<float>(sqlite3_column_double(s, 2));
      if (std::isfinite(v)) {
        a.values[key] = v;
        return;
      }
    }
    ++a.wrongKinds;
    static constexpr const char* kTypeNames[] = {"?", "an integer", "a real", "text", "a blob",
                                                 "no"};
    spdlog::warn("saved settings: ignoring \"{}\" in {}: kind \"{}\" with {} value", key,
                 file.string(), kind, kTypeNames[type >= 1 && type <= 5 ? type : 0]);
  });
}

// quick_check's findings as one log-friendly line, without the heading it
// puts before the first one.
std::string oneLine(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& row : problems) {
    std::size_t start = 0;
    while (start <= row.size()) {
      std::size_t end = std::min(row.find('\n', start), row.size());
      std::string_view line(row.data() + start, end - start);
      if (!line.empty() && !line.starts_with("*** in database")) {
        if (!text.empty()) text += "; ";
        text += line;
      }
      start = end + 1;
    }
  }
  return text.empty() ? "no details" : text;
}

// True if the file has bytes but doesn't start like an SQLite database. Such
// a file is judged before SQLite opens it: SQLite would otherwise treat a
// log file beside it as its own and delete it on close.
bool plainlyNotADatabase(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return false;
  static constexpr char kMagic[] = "SQLite format 3";  // with its '\0', 16 bytes
  char head[sizeof kMagic] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;  // unreadable for want of permission: SQLite will say so
  in.read(head, sizeof head);
  return std::memcmp(head, kMagic, sizeof kMagic) != 0;
}

Attempt tryOpen(const fs::path& file, const SqliteStoreOptions& options) {
  Attempt a;
  a.file = file;
  if (plainlyNotADatabase(file)) {
    fail(a, Verdict::Unreadable, "file is not a database");
    return a;
  }
  int rc = sqlite3_open_v2(file.c_str(), &a.db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  sqlite3* db = a.db.db;
  sqlite3_busy_timeout(db, static_cast<int>(options.busyTimeout.count()));
  // Until the file is known to be ours, closing must not fold its write-ahead
  // log into it (and delete the log): a file kept aside keeps its log as is.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Reading the schema is the first touch of the file's contents: a file
  // that isn't a database fails here.
  if (rc = run(db, "SELECT count(*) FROM sqlite_master"); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }

  std::vector<std::string> problems;
  rc = run(db, "PRAGMA quick_check(5)",
           [&](sqlite3_stmt* s) { problems.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  if (problems != std::vector<std::string>{"ok"}) {
    fail(a, Verdict::Unreadable, "it is damaged: " + oneLine(problems));
    return a;
  }

  // Nothing is written before this point, so a file that isn't ours (or is
  // from a newer game) is left byte for byte as it was.
  if (rc = checkContents(a); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  if (a.verdict != Verdict::Good) return a;

  std::string mode;
  rc = run(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  if (mode != "wal") {
    spdlog::warn("saved settings: {} keeps journal mode \"{}\" (write-ahead log unavailable)",
                 file.string(), mode);
  }
  if (rc = run(db, "PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }

  // Under the write lock, so a file another program is writing is caught
  // here rather than on the first save, and nobody changes it between
  // reading and stamping. Stamping the format number is a real write: a
  // folder or file that can't be written shows up here too. Any failure
  // leaves the transaction to be rolled back when the handle closes.
  if (rc = run(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  if (rc = run(db, kCreateTable); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  if (rc = loadValues(a, file); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  std::string stamp = fmt::format("PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT;",
                                  kApplicationId, kFormat);
  if (rc = sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }

  rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &a.upsert.stmt, nullptr);
  if (rc != SQLITE_OK) {
    failWith(a, rc, options);
    return a;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return a;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  return buf;
}

fs::path withSuffix(fs::path p, std::string_view suffix) {
  p += suffix;
  return p;
}

// SQLite's files beside the database; they belong to it and move with it.
constexpr std::string_view kSidecars[] = {"-wal", "-shm", "-journal"};

bool nameTaken(const fs::path& p) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(p, ec))) return true;
  for (std::string_view sidecar : kSidecars) {
    if (fs::exists(fs::symlink_status(withSuffix(p, sidecar), ec))) return true;
  }
  return false;
}

// Deletes a copy that did not open, and what SQLite made beside it.
void removeWithSidecars(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (std::string_view sidecar : kSidecars) fs::remove(withSuffix(file, sidecar), ec);
}

// Renames the file (and its sidecars) to a free "<name>.corrupt-<stamp>[-N]".
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
  fs::path target = base;
  for (int n = 2; nameTaken(target); ++n) target = withSuffix(base, "-" + std::to_string(n));

  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = fmt::format("could not rename it to {}: {}", target.string(), ec.message());
    return std::nullopt;
  }
  for (std::string_view sidecar : kSidecars) {
    fs::path from = withSuffix(file, sidecar);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, withSuffix(target, sidecar), ec);
    if (ec) {
      // A stale log left beside a fresh file would be replayed into it, so
      // don't start one.
      error = fmt::format("kept it as {} but could not move {}: {}", target.string(),
                          from.string(), ec.message());
      return std::nullopt;
    }
  }
  return target;
}


// "file:" URI of a path, for SQLite's read-only and immutable modes.
std::string fileUri(const fs::path& file, std::string_view query) {
  std::string uri = "file:";
  for (char ch : file.string()) {
    if (ch == '?' || ch == '#' || ch == '%')
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(ch));
    else
      uri += ch;
  }
  return uri + "?" + std::string(query);
}

// The values of a save this run cannot write, read without writing a byte
// (not even SQLite's side files where it can avoid them).
bool readWithoutWriting(const fs::path& file, ValueMap& values) {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    Attempt a;
    a.file = file;
    const std::string uri = fileUri(file, query);
    if (sqlite3_open_v2(uri.c_str(), &a.db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
      continue;
    sqlite3_busy_timeout(a.db.db, 200);
    if (run(a.db.db, "SELECT count(*) FROM sqlite_master") != SQLITE_OK) continue;
    if (checkContents(a) != SQLITE_OK || a.verdict != Verdict::Good) continue;
    if (loadValues(a, file) != SQLITE_OK) continue;
    values = std::move(a.values);
    return true;
  }
  return false;
}

// A free name beside the file: "<name>.corrupt-<stamp>[-N]".
fs::path asideName(const fs::path& file) {
  const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
  fs::path target = base;
  for (int n = 2; nameTaken(target); ++n) target = withSuffix(base, "-" + std::to_string(n));
  return target;
}

// Changes a run could not write, kept beside the file until the next open:
// one "int|float <TAB> key <TAB> value" line each.
fs::path unsavedFile(const fs::path& file) { return withSuffix(file, ".unsaved"); }

bool writeUnsavedFile(const fs::path& file, const ValueMap& values, const std::set<std::string>& keys) {
  const fs::path target = unsavedFile(file), tmp = withSuffix(target, ".tmp");
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const std::string& k : keys) {
      const StoredValue& v = values.at(k);
      if (const int* i = std::get_if<int>(&v))
        out << "int\t" << k << '\t' << *i << '\n';
      else
        out << "float\t" << k << '\t' << fmt::format("{}", std::get<float>(v)) << '\n';
    }
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  return !ec;
}

ValueMap readUnsavedFile(const fs::path& file) {
  ValueMap out;
  std::ifstream in(unsavedFile(file));
  std::string kind, key, value;
  while (std::getline(in, kind, '\t') && std::getline(in, key, '\t') && std::getline(in, value)) {
    try {
      size_t used = 0;
      if (kind == "int") {
        const long long v = std::stoll(value, &used);
        if (used == value.size() && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          out[key] = static_cast<int>(v);
      } else if (kind == "float") {
        const float v = std::stof(value, &used);
        if (used == value.size() && std::isfinite(v)) out[key] = v;
      }
    } catch (const std::exception&) {
      // a line cut by a crash: the rest still count
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, OpenReport* report,
                                               const SqliteStoreOptions& options) {
  OpenReport local;
  OpenReport& r = report ? *report : local;
  r = OpenReport{};
  auto fellBack = [&](std::string reason) {
    r.status = OpenStatus::FellBackToMemory;
    r.reason = std::move(reason);
    return nullptr;
  };

  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      return fellBack(fmt::format("could not create the folder {}: {}",
                                  file.parent_path().string(), ec.message()));
    }
  }

  Attempt a = tryOpen(file, options);
  if (a.verdict == Verdict::Unreadable) {
    a.upsert = StmtHandle{};
    a.db.close();  // the file must be closed before it is moved
    std::string error;
    std::optional<fs::path> aside = moveAside(file, error);
    if (!aside) return fellBack(fmt::format("it is unreadable ({}) and {}", a.reason, error));
    r.status = OpenStatus::RecoveredFromCorrupt;
    r.movedAside = *aside;
    r.reason = a.reason;
    // The newest backup that opens takes the file's place.
    for (int n = 1; n <= kBackups && r.restoredFrom.empty(); ++n) {
      const fs::path backup = backupFile(file, n);
      std::error_code ec;
      if (!fs::is_regular_file(backup, ec)) continue;
      if (!fs::copy_file(backup, file, fs::copy_options::overwrite_existing, ec)) continue;
      Attempt b = tryOpen(file, options);
      if (b.verdict == Verdict::Good) {
        a = std::move(b);
        r.restoredFrom = backup;
        break;
      }
      b.upsert = StmtHandle{};
      b.db.close();
      spdlog::warn("saved settings: the backup {} is unreadable too ({})", backup.string(), b.reason);
      removeWithSidecars(file);
    }
    if (!r.restoredFrom.empty()) {
      spdlog::warn("saved settings: {} is unreadable ({}); kept it as {} and restored the backup {}", file.string(),
                   r.reason, aside->string(), r.restoredFrom.string());
    } else {
      spdlog::warn("saved settings: {} is unreadable ({}); kept it as {} and started with defaults",
                   file.string(), a.reason, aside->string());
      a = tryOpen(file, options);
    }
    if (a.verdict != Verdict::Good) {
      return fellBack(fmt::format("kept the unreadable file as {}, but a fresh one failed: {}",
                                  aside->string(), a.reason));
    }
  } else if (a.verdict == Verdict::Unusable) {
    return fellBack(std::move(a.reason));
  }

  if (a.wrongKinds > 0) {
    // Keep the file as it was before the game's next save replaces those values.
    const fs::path aside = asideName(file);
    char* sql = sqlite3_mprintf("VACUUM INTO %Q", aside.c_str());
    const int rc = sqlite3_exec(a.db.db, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    if (rc == SQLITE_OK) {
      r.wrongKindsKeptIn = aside;
      spdlog::warn("saved settings: {} value(s) in {} are of a kind the game cannot use; a copy of the file "
                   "as it was is kept as {}",
                   a.wrongKinds, file.string(), aside.string());
    } else {
      spdlog::error("saved settings: {} value(s) in {} are of a kind the game cannot use, and a copy could not "
                    "be kept ({})",
                    a.wrongKinds, file.string(), sqlite3_errmsg(a.db.db));
    }
  }

  // Writes during play fail at once on a held file instead of stalling a frame.
  sqlite3_busy_timeout(a.db.db, 0);
  sqlite3_stmt* upsert = a.upsert.release();
  std::unique_ptr<SqliteStore> store(
      new SqliteStore(file, a.db.release(), upsert, std::move(a.values), options));
  std::string mode;
  run(store->db_, "PRAGMA journal_mode", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (mode == "wal") store->checkpointer_ = WalCheckpointer::start(file, store->db_);

  if (ValueMap kept = readUnsavedFile(file); !kept.empty()) {
    std::lock_guard lock(store->mutex_);
    for (auto& [k, v] : kept) {
      store->values_[k] = v;
      store->unsaved_.insert(k);
    }
    if (store->flushLocked()) {
      std::error_code ec;
      fs::remove(unsavedFile(file), ec);
      r.restoredChanges = kept.size();
      spdlog::warn("saved settings: saved {} change(s) a previous run could not write to {}", kept.size(),
                   file.string());
    }
  }
  return store;
}

fs::path SqliteStore::backupFile(const fs::path& file, int n) {
  return file.parent_path() / "backups" / fmt::format("{}.{}", file.filename().string(), n);
}

std::string SqliteStore::backUp() {
  const fs::path first = backupFile(file_, 1);
  std::error_code ec;
  fs::create_directories(first.parent_path(), ec);
  if (ec) return fmt::format("{} cannot be made ({})", first.parent_path().string(), ec.message());
  const fs::path part = withSuffix(first, ".part");
  fs::remove(part, ec);
  sqlite3* out = nullptr;
  if (sqlite3_open_v2(part.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string why = out ? sqlite3_errmsg(out) : "out of memory";
    sqlite3_close(out);
    return fmt::format("{} cannot be made ({})", part.string(), why);
  }
  std::string error;
  {
    std::lock_guard lock(mutex_);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", db_, "main");
    if (!b) {
      error = sqlite3_errmsg(out);
    } else {
      // All pages in one step: the file is small, and a step that meets a
      // writer (another program) gives up at once rather than stall a frame.
      const int rc = sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
      if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
    }
  }
  if (error.empty() && sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
    error = sqlite3_errmsg(out);
  sqlite3_close(out);
  if (!error.empty()) {
    fs::remove(part, ec);
    return fmt::format("the backup of {} failed ({})", file_.string(), error);
  }
  for (int n = kBackups - 1; n >= 1; --n) {
    const fs::path from = backupFile(file_, n);
    if (fs::exists(from, ec)) fs::rename(from, backupFile(file_, n + 1), ec);
  }
  fs::rename(part, first, ec);
  if (ec) return fmt::format("{} cannot be written ({})", first.string(), ec.message());
  return {};
}

SqliteStore::SqliteStore(fs::path file, sqlite3* db, sqlite3_stmt* upsert, ValueMap values,
                         SqliteStoreOptions options)
    : file_(std::move(file)), db_(db), upsert_(upsert), values_(std::move(values)), options_(std::move(options)) {}

SqliteStore::~SqliteStore() {
  // The last connection to close copies the rest of the log into the file.
  checkpointer_.reset();
  {
    std::lock_guard lock(mutex_);
    batchDepth_ = 0;
    // At close a short wait for the other program is fine: no frame is waiting.
    sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
    flushLocked();
    if (!unsaved_.empty()) {
      if (writeUnsavedFile(file_, values_, unsaved_))
        spdlog::error("saved settings: {} change(s) could not be saved to {}; kept them in {} to save at the "
                      "next start: {}",
                      unsaved_.size(), file_.string(), unsavedFile(file_).string(), fmt::join(unsaved_, ", "));
      else
        spdlog::error("saved settings: {} change(s) could not be saved to {} and are lost: {}",
                      unsaved_.size(), file_.string(), fmt::join(unsaved_, ", "));
    }
  }
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

int SqliteStore::getInt(const std::string& key, int def) {
  std::lock_guard lock(mutex_);
  return store_detail::valueOr(values_, key, def);
}

float SqliteStore::getFloat(const std::string& key, float def) {
  std::lock_guard lock(mutex_);
  return store_detail::valueOr(values_, key, def);
}

bool SqliteStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

void SqliteStore::setInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  setLocked(key, value);
}

void SqliteStore::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    spdlog::debug("saved settings: refused to save {} for \"{}\" (not a finite number)", value, key);
    return;
  }
  std::lock_guard lock(mutex_);
  setLocked(key, value);
}

void SqliteStore::beginBatch() {
  std::lock_guard lock(mutex_);
  ++batchDepth_;
}

void SqliteStore::commitBatch() {
  std::lock_guard lock(mutex_);
  if (batchDepth_ > 0 && --batchDepth_ == 0) flushLocked();
}

void SqliteStore::retryPending() {
  std::lock_guard lock(mutex_);
  if (batchDepth_ == 0) flushLocked();
}

std::size_t SqliteStore::checkpoints() const { return checkpointer_ ? checkpointer_->checkpoints() : 0; }

std::size_t SqliteStore::unsavedChanges() {
  std::lock_guard lock(mutex_);
  return unsaved_.size();
}

void SqliteStore::point(std::string_view where) const {
  if (options_.onWritePoint) options_.onWritePoint(where);
}

void SqliteStore::setLocked(const std::string& key, StoredValue value) {
  values_[key] = value;
  unsaved_.insert(key);
  if (batchDepth_ == 0) flushLocked();
}

// Everything not yet on disk (this change and any that failed before) in one
// transaction: all of it lands or none, and a failure keeps it all for the
// next try. Stops at once on a held file (no busy wait during play).
bool SqliteStore::flushLocked() {
  if (unsaved_.empty()) return true;
  std::string error;
  point("begin");
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    noteFailureLocked(sqlite3_errmsg(db_));
    return false;
  }
  bool ok = true;
  for (const std::string& key : unsaved_) {
    if (!writeRowLocked(key, values_.at(key), error)) {
      ok = false;
      break;
    }
    point("row");
  }
  if (ok) {
    point("commit");
    ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = sqlite3_errmsg(db_);
  }
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    noteFailureLocked(error);
    return false;
  }
  point("committed");
  unsaved_.clear();
  if (failing_) {
    failing_ = false;
    spdlog::info("saved settings: saving to {} works again; nothing was lost", file_.string());
  }
  return true;
}

bool SqliteStore::writeRowLocked(const std::string& key, const StoredValue& value,
                                 std::string& error) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_text(upsert_, 2, "int", 3, SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 3, *i);
  } else {
    sqlite3_bind_text(upsert_, 2, "float", 5, SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 3, std::get<float>(value));
  }
  int rc = sqlite3_step(upsert_);
  bool ok = rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return ok;
}

// The first failure of a run of them is an error in the log; the rest would
// only repeat it (a slider dragged on a full disk writes every frame).
void SqliteStore::noteFailureLocked(const std::string& error) {
  if (failing_) {
    spdlog::debug("saved settings: still can't save {} change(s) to {} ({})", unsaved_.size(), file_.string(),
                  error);
    return;
  }
  failing_ = true;
  spdlog::error(
      "saved settings: could not save {} to {} ({}); the game keeps the values for this run "
      "and saves them with the next change that gets through",
      fmt::format("\"{}\"", fmt::join(unsaved_, "\", \"")), file_.string(), error);
}

std::unique_ptr<SettingsStore> openSettingsOrFallback(const fs::path& file, OpenReport* report,
                                                      const SqliteStoreOptions& options) {
  OpenReport local;
  OpenReport& r = report ? *report : local;
  if (std::unique_ptr<SqliteStore> store = SqliteStore::open(file, &r, options)) return store;
  ValueMap values;
  std::error_code ec;
  if (fs::exists(file, ec) && readWithoutWriting(file, values)) {
    r.playingOnCopy = true;
    spdlog::error(
        "saved settings: can't write {} ({}); playing on with a copy of the save in memory, progress made "
        "this run won't be saved",
        file.string(), r.reason);
    return std::make_unique<MemoryStore>(std::move(values));
  }
  spdlog::error(
      "saved settings: can't use {} ({}); playing on with settings in memory, progress made "
      "this run won't be saved",
      file.string(), r.reason);
  return std::make_unique<MemoryStore>();
}

}  // namespace cb
