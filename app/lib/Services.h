#pragma once
// The services a run of the game needs before its first scene: the data
// folder, the log file, the saved settings and the random seed.
#include <filesystem>
#include <memory>

#include "app/lib/AppOptions.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SqliteStore.h"

namespace cb {

struct Services {
  std::filesystem::path dataDir;
  std::unique_ptr<DataDirLock> lock;  ///< this copy of the game owns the data folder
  std::unique_ptr<SettingsStore> store;
  OpenReport storeReport;

  ~Services();  ///< uninstalls the store from Prefs

  /// Once a second of game: saves changes that could not be written before
  /// (the settings file was held), never waiting for it.
  void tick(int64_t frame);
  /// What the player should know about saving now, one line; empty when all is well.
  std::string saveNotice();
};

/// Sets everything up; the store is installed in Prefs while the result lives.
/// Null when another copy of the game uses the same data folder (`why` says so).
std::unique_ptr<Services> startServices(const AppOptions& opt, std::string* why = nullptr);

/// Exit code of a run refused because its data folder is in use.
inline constexpr int kDataDirInUse = 5;

}  // namespace cb
