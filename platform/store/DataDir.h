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

// defaultDataDir() / kSettingsFileName.
std::filesystem::path defaultSettingsPath();

}  // namespace cb
