#pragma once

#include <filesystem>
#include <string_view>

namespace cb {

// The saved-settings file inside the data folder.
inline constexpr std::string_view kSettingsFileName = "settings.db";

// Where the game keeps what it saves: $XDG_DATA_HOME/citybus, else
// $HOME/.local/share/citybus, else ./citybus-data. An empty or relative
// XDG_DATA_HOME is ignored, and an empty HOME counts as unset.
std::filesystem::path defaultDataDir();

// The data folder this run uses (--data-dir or the default); set once by the
// program at start. Empty until set: then defaultDataDir().
void setActiveDataDir(const std::filesystem::path& dir);
std::filesystem::path activeDataDir();

// defaultDataDir() / kSettingsFileName.
std::filesystem::path defaultSettingsPath();

}  // namespace cb
