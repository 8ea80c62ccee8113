#pragma once
// The command line: every flag parsed strictly, config.json and the
// environment merged under it, and --help.
#include <optional>
#include <ostream>

#include "app/lib/AppOptions.h"

namespace cb {

/// Fills `opt` (and installs the run's GameConfig) from `argv`, the data
/// folder's config.json and the CITYBUS_* environment. Returns an exit code
/// when the program should stop now: 0 after --help (printed to `out`), 2
/// after a refused flag, file or variable (one line on `err`, naming it and
/// what it allows). std::nullopt: go on and run.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& opt, std::ostream& out,
                                    std::ostream& err);

/// The career scene's levels, numbered 0..kCareerLevels-1 on the command line.
inline constexpr int kCareerLevels = 15;

}  // namespace cb
