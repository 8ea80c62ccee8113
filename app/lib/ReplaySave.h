#pragma once
// The save as a replay keeps it: every key of the game's saved-key table that
// the store holds, with its value.
#include <memory>
#include <vector>

#include "app/lib/ReplayFile.h"
#include "platform/store/SettingsStore.h"

namespace cb {

/// The installed store's keys (the saved-key table, indexed keys 0..31).
std::vector<SavedValue> saveSnapshot();
/// An in-memory store holding `save`.
std::unique_ptr<SettingsStore> storeFromSnapshot(const std::vector<SavedValue>& save);

}  // namespace cb
