#pragma once
// The ghost: in a career or parking level, the best earlier run of that level
// (the library's best replay, recorded by this build) drives along as a
// translucent copy of the player's bus, following the path the replay
// sampled: it waits at the start until this run's engine first runs, then
// drives as that run did from the moment its engine first ran. It is drawn and nothing
// else: no object, no collider, no component of the world; the render pass
// gets its meshes as overlay items. So a run plays the same with or without
// it, and a headless run (which draws nothing) never builds it. Shown while
// the "ghost.show" option is on (the pause panel's GHOST switch, config.json).
#include <filesystem>
#include <memory>
#include <vector>

#include "app/lib/ReplayFile.h"
#include "platform/core/Engine.h"

namespace cb {

class Ghost : public System {
 public:
  Ghost(Engine& engine, std::filesystem::path library);
  ~Ghost() override;
  /// Just before the render pass builds the frame.
  int order() const override { return system_order::kRender - 1; }
  void sceneLoaded() override;
  void render() override;

  /// The ghost's pose at `t` seconds since the engine first ran, from `track`
  /// (held at the ends); false for an empty track.
  static bool poseAt(const std::vector<TrackSample>& track, float t, TrackSample& out);
  /// The overlay items drawn in the last frame (tests).
  size_t drawnItems() const { return drawn_; }
  bool hasRun() const { return !track_.empty(); }

 private:
  Engine& engine_;
  std::filesystem::path library_;
  std::vector<TrackSample> track_;
  double driveStart_ = -1;  ///< when this run's engine first ran, -1 before
  size_t drawn_ = 0;
};

/// The data folder whose best replays a replay being played back shows as
/// its ghost (read only): --data-dir, else the default folder.
std::filesystem::path ghostDataDir(const struct AppOptions& opt);

/// The ghost of a run whose replays live under `dataDir` (null without one).
std::unique_ptr<Ghost> startGhost(Engine& engine, const std::filesystem::path& dataDir);

}  // namespace cb
