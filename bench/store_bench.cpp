// What the saved-settings store costs on top of SQLite when the game saves a
// value: SqliteStore::setInt against a bare prepared upsert of the same row
// into the same table with the same pragmas, each on its own temp file.
// Then the two interleaved, one save each in turn, with the latency
// percentiles of each (the raw file checkpoints inside its commits, as
// SQLite does by default; the store checkpoints on its own thread).
// Prints the figures and a store/raw ratio; never fails.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <random>
#include <string>

#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Owns a fresh temp directory for one run. Declare it before the store or database that lives in
// it: locals are destroyed in reverse order, so the files are closed before the directory is
// removed.
class ScratchDir {
public:
  ScratchDir() {
    std::random_device rd;
    do {
      // create_directory returns false when the name is already taken, and the loop then draws
      // another number; other failures throw.
      path_ = fs::temp_directory_path() / ("citybus-store-bench-" + std::to_string(rd()));
    } while (!fs::create_directory(path_));
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, since an exception leaving a
    // destructor would end the program.
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// Nanoseconds per save in the last (measured) run of each benchmark; 0 if
// it didn't run.
double g_storeNs = 0;
double g_rawNs = 0;

double nsPerIteration(Clock::duration elapsed, benchmark::IterationCount n) {
  // An elapsed 2 ms over 1000 iterations gives 2000 ns. With no iterations it gives 0, which
  // main() reads as "did not run".
  return n ? std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(n)
           : 0;
}

void BM_StoreSetInt(benchmark::State& state) {
  ScratchDir dir;
  cb::OpenReport report;
  auto store = cb::SqliteStore::open(dir.path() / "settings.db", &report);
  if (!store) {
    state.SkipWithError(("could not open the settings file: " + report.reason).c_str());
    return;
  }
  int coins = 0;
  // Timed by hand as well as by the library, because main() needs the figure for its ratio. The
  // library may call this function several times with growing counts, and each call overwrites
  // g_storeNs.
  const Clock::time_point start = Clock::now();
  for (auto _ : state) store->setInt("Coins", ++coins);
  g_storeNs = nsPerIteration(Clock::now() - start, state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_RawUpsert(benchmark::State& state) {
  ScratchDir dir;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  const std::string file = (dir.path() / "settings.db").string();
  // The chain stops at the first failure, so the statement is prepared only once the table exists.
  // CREATE TABLE needs no IF NOT EXISTS because the directory is new.
  bool ready =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
          SQLITE_OK &&
      sqlite3_busy_timeout(db, 2000) == SQLITE_OK &&
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                   "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                   "kind TEXT NOT NULL CHECK (kind IN ('int', 'float')), value);",
                   nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v3(db,
                         "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                         "value = excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) == SQLITE_OK;
  if (!ready) {
    state.SkipWithError(sqlite3_errmsg(db));
  } else {
    int coins = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
      // SQLITE_STATIC tells SQLite not to copy the text, which is sound for literals. The lengths
      // are in bytes, without the terminator.
      sqlite3_bind_text(upsert, 1, "Coins", 5, SQLITE_STATIC);
      sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(upsert, 3, ++coins);
      // No transaction is open, so each step commits its own row, and the commit is part of the
      // measured time.
      if (sqlite3_step(upsert) != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db));
        break;
      }
      // A statement that has been stepped must be reset before it can be bound again.
      sqlite3_reset(upsert);
    }
    g_rawNs = nsPerIteration(Clock::now() - start, state.iterations());
    state.SetItemsProcessed(state.iterations());
  }
  // Reached on the failure paths too: finalizing a null statement does nothing, and a handle from
  // a failed open still has to be closed.
  sqlite3_finalize(upsert);
  sqlite3_close_v2(db);
}

// Owns a connection and its prepared upsert. The constructor doesn't throw on an SQLite error; a
// null upsert is the sign of failure, and callers must check it before save().
struct RawFile {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  explicit RawFile(const std::string& file) {
    const bool ok =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                     "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                     "kind TEXT NOT NULL CHECK (kind IN ('int', 'float')), value);",
                     nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(db,
                           "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) == SQLITE_OK;
    if (!ok) {
      sqlite3_finalize(upsert);
      upsert = nullptr;
    }
  }
  ~RawFile() {
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
  }
  bool save(int v) {
    sqlite3_bind_text(upsert, 1, "Coins", 5, SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 3, v);
    // The result is kept before the reset, which runs on failure too so that the next save can
    // bind.
    const bool ok = sqlite3_step(upsert) == SQLITE_DONE;
    sqlite3_reset(upsert);
    return ok;
  }
};

struct Percentiles {
  double p50, p99, p999, max;
};

// Sorts its own copy, so the caller's samples keep their order. The input must not be empty. With
// 20000 samples, p50 reads index 10000, p99 index 19800 and p99.9 index 19980.
Percentiles percentilesOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
  return {at(0.5), at(0.99), at(0.999), v.back()};
}

// One store save and one raw save in turn, `n` of each; prints the latency
// percentiles of both.
void interleaved(int n) {
  ScratchDir dir;
  auto store = cb::SqliteStore::open(dir.path() / "settings.db");
  // A separate file from the store's, so neither writer waits for the other's lock.
  RawFile raw((dir.path() / "raw.db").string());
  if (!store || !raw.upsert) {
    std::printf("interleaved saves: could not open the files\n");
    return;
  }
  std::vector<double> storeUs, rawUs;
  storeUs.reserve(static_cast<size_t>(n));
  rawUs.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    store->setInt("Coins", i);
    storeUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    // The clock is read again so that recording the store's sample isn't charged to the raw save.
    t0 = Clock::now();
    raw.save(i);
    rawUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const Percentiles s = percentilesOf(storeUs), r = percentilesOf(rawUs);
  std::printf("interleaved saves, %d each (us):  p50      p99      p99.9    max\n", n);
  std::printf("  store setInt                %8.1f %8.1f %8.1f %8.1f  (%zu checkpoints off the frame)\n", s.p50,
              s.p99, s.p999, s.max, store->checkpoints());
  std::printf("  raw upsert, SQLite's own    %8.1f %8.1f %8.1f %8.1f\n", r.p50, r.p99, r.p999, r.max);
}

// Wall-clock time sets the iteration count and the rates, since CPU time would miss the time a
// save spends waiting for the disk.
BENCHMARK(BM_StoreSetInt)->UseRealTime();
BENCHMARK(BM_RawUpsert)->UseRealTime();

}  // namespace

// BENCHMARK_MAIN()'s body, plus the ratio line once every run is done.
int main(int argc, char** argv) {
  // Initialize removes the flags it knows from argv, so whatever is left for the next check is a
  // mistake.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both figures must be non-zero, which also guards the division. A store at 12000 ns against a
  // raw 8000 ns prints 1.50x.
  if (g_storeNs > 0 && g_rawNs > 0) {
    std::printf("store/raw setInt: %.2fx (store %.0f ns, raw %.0f ns per save)\n",
                g_storeNs / g_rawNs, g_storeNs, g_rawNs);
  } else {
    std::printf("store/raw setInt: n/a (a benchmark was filtered out or could not run)\n");
  }
  interleaved(20000);
  return 0;
}
