#pragma once
// Runs the autopilot through career levels: headless here, or in the
// desktop window by installing it as a system of the engine the window makes.
#include <cstdint>
#include <ostream>
#include <vector>

#include "app/lib/AppOptions.h"
#include "app/lib/Autopilot.h"

namespace cb {

class Engine;

struct AutopilotRunResult {
  int exitCode = 0;  ///< 0 all requested levels completed, 1 not, 2 the level scene did not load
  std::vector<LevelResult> results;
  uint64_t stateHash = 0;
  int64_t frames = 0;
};

/// What the level list does before it loads "Environment": career mode,
/// level `level`, sound and music on, the steering-wheel control mode.
void selectCareerLevel(int level);
/// The session state of a parking level started straight from the command line.
void selectParkingLevel(int level);
/// The session state the menu's TUTORIAL card sets: the career scene runs the tutorial.
void selectTutorial();

/// The autopilot's settings from the command line.
AutopilotConfig autopilotConfig(const AppOptions& opt);

/// Plays opt.levelFirst..opt.levelLast with a fixed frame time and no window,
/// printing one line per level, a summary and the final state hash.
AutopilotRunResult runAutopilotHeadless(const AppOptions& opt, std::ostream& out);

/// Makes every engine created from now on carry an autopilot (the desktop
/// window's engine); it asks the window to close when done.
void installAutopilot(const AppOptions& opt, std::ostream& out);
/// Engines made from now on carry no autopilot (the window could not open).
void uninstallAutopilot();

/// A fingerprint of the end of a run: the player's bus pose (exact bits),
/// the coin balance, every saved key of the game's key table (indexed keys
/// 0..31), and the frame count. Two runs that differ anywhere in their
/// simulation end with different hashes.
uint64_t stateHash(Engine& engine);

}  // namespace cb
