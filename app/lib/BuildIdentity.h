#pragma once
// The identity of the game a replay was recorded with: a fingerprint of the
// running program's own file and of every file of the assets folder it plays
// from. A rebuild, or any change to a scene, prefab, model or sound, gives a
// different identity, so a replay is never played by a game that could play
// it differently.
#include <filesystem>
#include <string>

namespace cb {

/// 16 hex digits; computed once per process and assets folder.
std::string buildIdentity(const std::filesystem::path& assetsDir);

}  // namespace cb
