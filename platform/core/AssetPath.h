#pragma once
// Content names (scenes, prefabs, materials, sounds, textures) become files
// inside the assets folder and nowhere else: "buses/bus0" is
// <assets>/prefabs/buses/bus0.json; "/etc/passwd", "../x", "a//b", names with
// a backslash or a control character, and names longer than kMaxAssetName
// are refused, as is a name whose file a symbolic link takes out of the folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace cb {

inline constexpr size_t kMaxAssetName = 256;

/// <assets>/<folder>/<name><ext>, or an empty path with the reason in `why`
/// (one line, the name cut to 60 characters).
std::filesystem::path assetFile(const std::filesystem::path& assets, std::string_view folder, std::string_view name,
                                std::string_view ext, std::string& why);

/// `text` cut to `max` characters (with "..." when it was longer) and control
/// characters replaced by '?': safe inside a one-line message.
std::string clipText(std::string_view text, size_t max);

}  // namespace cb
