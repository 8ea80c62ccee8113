#pragma once
// Plays a replay back: before each engine step it makes the input writer
// calls, frame time, screen size and focus changes recorded for that frame,
// and stops after the recorded number of frames; then the state hash must be
// the recorded one.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/lib/AppOptions.h"
#include "app/lib/ReplayFile.h"
#include "app/lib/Services.h"

namespace cb {

class Engine;

class ReplayPlayer {
 public:
  explicit ReplayPlayer(Replay r) : r_(std::move(r)) {}
  const Replay& replay() const { return r_; }

  /// Applies what the recording made before the next step; false once every
  /// recorded frame has run. `dt` is the frame time to step with.
  bool beforeStep(Engine& engine, double& dt);
  /// Seconds of real time the recording had reached after the frames run so far.
  double recordedTime() const { return time_; }
  /// Prints the state line and whether it is the recorded one; the exit code (0 same, 1 diverged).
  int finish(Engine& engine, std::ostream& out) const;

 private:
  Replay r_;
  size_t next_ = 0;
  double dt_ = 1.0 / 60.0;
  double time_ = 0;
};

/// Reads `opt.replay` and checks it was recorded by this build; on success
/// `opt` holds the recorded run's start (seed, first scene, ad settings) and
/// the session's selection is made. Otherwise `error` is the one line to print.
std::optional<Replay> loadReplayForRun(AppOptions& opt, const std::filesystem::path& assetsDir, std::string& error);

/// The services of a replay run: the recorded save in memory (the player's own
/// save and data folder are never touched), the recorded seed and ads.
std::unique_ptr<Services> startReplayServices(const AppOptions& opt, const Replay& r);

/// `--replay FILE --headless`: plays it as fast as the machine allows.
int runReplayHeadless(const AppOptions& opt, const Replay& r, std::ostream& out);

/// One line describing the replay ("career level 4, completed in 83.2 s, 5012 frames").
std::string describeReplay(const Replay& r);

}  // namespace cb
