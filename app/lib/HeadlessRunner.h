#pragma once
// Runs the game with no window: a fixed frame time advances both the game
// clock and the real clock, so a run is as fast as the machine allows and the
// same flags and seed always print the same lines.
#include <ostream>

#include "app/lib/AppOptions.h"

namespace cb {

/// Prints every scene change as "[1.50s] scene menu". Returns the exit code:
/// 0 when the run ended normally, 2 when the first scene could not be loaded.
int runHeadless(const AppOptions& opt, std::ostream& out);

}  // namespace cb
