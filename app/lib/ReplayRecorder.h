#pragma once
// Records the run as it is played: every input writer call (window events,
// the autopilot), the frame times and the window's size, tagged with the
// frame they precede. While a level is played it samples the bus's path and
// marks each penalty; when the level ends (its result panel shows, the player
// leaves it or the program quits) it writes a replay of the run up to that
// frame into the data folder's replay library.
//
// The runners call beforeStep() before each engine step and finish() after
// their last one; it adds itself to the engine as the last end-of-frame
// system, so the state it hashes is the frame's final one.
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "app/lib/AppOptions.h"
#include "app/lib/ReplayFile.h"
#include "platform/core/Engine.h"

namespace cb {

class ReplayRecorder : public System {
 public:
  ReplayRecorder(Engine& engine, Replay header, std::filesystem::path library);
  ~ReplayRecorder() override;

  int order() const override { return system_order::kInputAgents + 1000; }
  void sceneLoaded() override { sceneChanged_ = true; }
  void endFrame() override;

  /// Before engine.step(dt): the frame time and the screen size it runs with.
  void beforeStep(double dt);
  void focus(bool focused);
  void pause(bool paused);
  /// After the run's last frame: writes the level being played as unfinished.
  void finish();

  /// The last replay written (empty before any).
  const std::filesystem::path& lastWritten() const { return lastWritten_; }

 private:
  void add(ReplayEvent e);
  void beginLevel();
  void endLevel(ReplayResult result);

  Engine& engine_;
  Replay header_;
  std::filesystem::path library_;
  std::vector<ReplayEvent> events_;
  std::map<std::string, InputEvent> lastOnChannel_;
  double lastDt_ = -1;
  int lastW_ = 0, lastH_ = 0;
  bool sceneChanged_ = false;
  // The level being played.
  bool inLevel_ = false, written_ = false;
  unsigned long long seenPenalty_ = 0;  ///< the last penalty log entry looked at
  double levelStart_ = 0, nextSample_ = 0;
  double driveStart_ = -1;  ///< when the engine first ran (the path's time 0), -1 before
  uint64_t levelStartFrame_ = 0;
  ReplayMode mode_ = ReplayMode::Career;
  int level_ = 0;
  std::vector<TrackSample> track_;
  std::vector<PenaltyMark> penalties_;
  std::filesystem::path lastWritten_;
};

/// The recorder for a run started with `opt` (null for a run that plays a
/// replay, or in viewer mode, whose remote controller is not recorded). Call
/// after the services started (it takes the save as it is now).
std::unique_ptr<ReplayRecorder> startRecording(Engine& engine, const AppOptions& opt,
                                               const std::filesystem::path& dataDir);

}  // namespace cb
