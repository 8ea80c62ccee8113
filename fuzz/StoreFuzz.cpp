// libFuzzer target: what the game reads from its data folder at start. The
// first byte chooses the file; the rest is its bytes: the settings file
// (opened, read, written once, closed and reopened), the unsaved-changes file
// beside it, or config.json. Any input must end in a store (perhaps fresh,
// with the bad file kept aside) or a refusal, never a crash or a report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Config.h"
#include "platform/store/SqliteStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const fs::path dir = fs::temp_directory_path() / ("citybus-fuzz-store-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path db = dir / "settings.db";
  const char* name = data[0] % 3 == 0 ? "settings.db" : data[0] % 3 == 1 ? "settings.db.unsaved" : "config.json";
  {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  if (data[0] % 3 == 2) {
    cb::GameConfig c;
    cb::loadConfigFile(dir / name, c);
    return 0;
  }
  const cb::SqliteStoreOptions quick{.busyTimeout = std::chrono::milliseconds(0), .onWritePoint = {}};
  for (int pass = 0; pass < 2; ++pass) {
    cb::OpenReport report;
    auto store = cb::openSettingsOrFallback(db, &report, quick);
    const int coins = store->getInt("Coins");
    store->getFloat("Sensitivity", 1.f);
    store->hasKey("Level3");
    store->beginBatch();
    store->setInt("Coins", coins / 2);
    store->setFloat("Sensitivity", 0.5f);
    store->commitBatch();
  }
  return 0;
}
