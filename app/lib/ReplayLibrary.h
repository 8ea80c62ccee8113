#pragma once
// The data folder's replays: "replays/" holds the last kKeptReplays written
// ("000042-career-03-completed.cbreplay", numbered in the order played) and
// the best completed run of each level ("best-career-03.cbreplay": the
// shortest time), which the pruning leaves alone.
#include <filesystem>
#include <optional>
#include <string>

#include "app/lib/ReplayFile.h"

namespace cb {

inline constexpr int kKeptReplays = 20;

std::filesystem::path replayFolder(const std::filesystem::path& dataDir);
std::filesystem::path bestReplayPath(const std::filesystem::path& folder, ReplayMode mode, int level);

/// Files `r` in `folder`: a numbered file, the level's best when it beats the
/// one kept, then drops numbered files beyond the newest kKeptReplays.
/// Returns the numbered file written, or nullopt with `error` set.
std::optional<std::filesystem::path> fileReplay(const std::filesystem::path& folder, const Replay& r,
                                                std::string& error);

}  // namespace cb
