#pragma once
// The services a run of the game needs before its first scene: the data
// folder, the log file, the saved settings and the random seed.
#include <filesystem>
#include <memory>

#include "app/lib/AppOptions.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SqliteStore.h"

namespace cb {

struct Services {
  std::filesystem::path dataDir;
  std::unique_ptr<SettingsStore> store;
  OpenReport storeReport;

  ~Services();  ///< uninstalls the store from Prefs
};

/// Sets everything up; the store is installed in Prefs while the result lives.
std::unique_ptr<Services> startServices(const AppOptions& opt);

}  // namespace cb
