#pragma once
// The save outside the game: --export-save writes every saved key to a JSON
// file, --import-save brings one back. An import checks every key against the
// saved-key table and every value against what the game could have written
// there; a file with anything else changes nothing. The file:
//   {"game": "citybus", "save": 1, "keys": {"Coins": 1700, "Level3": 1, "Sensitivity": 0.75}}
// After each level the settings file is also backed up (see SqliteStore::backUp).
#include <filesystem>
#include <string>

namespace cb {

class SettingsStore;

/// The installed store's keys as the export file's text.
std::string exportSaveText();
/// Writes exportSaveText() to `file`; empty on success, else why not.
std::string exportSave(const std::filesystem::path& file);
/// Checks `text` as an export file and, when every key and value is good,
/// writes them all in one batch into `store`. Empty on success, else one line
/// saying what is wrong (and nothing was written).
std::string importSaveText(const std::string& text, SettingsStore& store);
/// Reads `file` (at most 1 MB) and imports it into the installed store.
std::string importSave(const std::filesystem::path& file);

/// At a level's end: backs the settings file up (nothing for a save in memory).
void backUpSave();

}  // namespace cb
