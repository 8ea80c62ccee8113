#pragma once
// Builds the frame's draw lists in the engine's render pass: for every
// enabled camera (in `depth` order) the visible mesh renderers inside its
// view, the chosen level of each LOD group and the line ribbons. Each
// MeshRenderer's statistics (vertex and index counts, visible this frame)
// are filled here, with or without a window, unless the run turns draw
// lists off (`buildDrawLists`).
#include "platform/core/Engine.h"
#include "platform/render/RenderFrame.h"

namespace cb {

class Camera;
class MeshRenderer;

class RenderSystem : public System {
 public:
  int order() const override { return system_order::kRender; }
  void render() override;
  void endFrame() override;

  /// The frame built in this frame's render pass.
  const RenderFrame& frame() const { return frame_; }
  /// Set by a front end that draws and captures frames; without one capture
  /// requests are dropped.
  bool hasDisplay = false;
  /// Cleared by a run without a window: nothing consumes the draw lists, so
  /// the render pass leaves the views empty and skips visibility, LOD choice
  /// and MeshRenderer statistics.
  bool buildDrawLists = true;
  /// Drawn in every perspective view of the next frames on top of the world's
  /// own renderers, translucent (a ghost): items a front end adds that belong
  /// to no object, so nothing of the simulation can meet them.
  std::vector<DrawItem> overlay;

  /// Builds the draw list of one camera (public for the LOD viewer's checks).
  void buildView(const Camera& cam, CameraView& out);

 private:
  RenderFrame frame_;
};

}  // namespace cb
