#pragma once
// What one frame draws, built by the RenderSystem from the scene's cameras,
// lights, mesh and line renderers. The GL back end draws it; headless nothing
// draws it, but building it still culls, picks levels of detail and fills the
// renderers' statistics.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace cb {

class MeshRenderer;

struct DrawItem {
  const Mesh* mesh = nullptr;
  Mat4 model{1.f};
  Color color{1, 1, 1, 1};
  std::string texture;  ///< empty: untextured
  Vec2 uvOffset{0, 0};
  Vec2 uvScale{1, 1};
  bool unlit = false;
  bool castShadows = true;
};

struct ShadowCascade {
  Vec3 centre{0, 0, 0};
  float radius = 70.f;
  std::vector<DrawItem> casters;
};

struct CameraView {
  Mat4 view{1.f};
  Mat4 projection{1.f};
  Vec3 eye{0, 0, 0};
  Vec4 rect{0, 0, 1, 1};  ///< viewport, 0..1 from bottom-left
  Color clearColor{0.53f, 0.72f, 0.92f, 1};
  bool clearDepthOnly = false;
  float fogEnd = 1000.f;  ///< metres where the sky colour takes over
  bool perspective = true;
  Color frameColor{0, 0, 0, 0};  ///< a frame just outside the viewport (alpha 0: none)
  float frameWidth = 0.f;        ///< pixels at a 720-pixel-high frame buffer
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  ///< far to near
  /// The sun's shadow boxes of a perspective view, near first: squares of
  /// 2 * radius metres round their centres (on the ground, ahead of the eye),
  /// each with every shadow-casting renderer near enough to throw a shadow
  /// into it, in view or not (a building behind the camera still shades the
  /// road ahead). The near box gives sharp shadows round the bus; the far one
  /// follows the view out to the distant city with coarser texels and only
  /// the casters big enough to show at that distance (buildings, trees,
  /// vehicles). Empty for views without shadows.
  std::vector<ShadowCascade> shadowCascades;
};

struct RenderFrame {
  std::vector<CameraView> views;  ///< in drawing order
  Vec3 lightDirection{-0.3f, -1.f, 0.4f};  ///< direction the sunlight travels
  Color lightColor{1, 0.97f, 0.9f, 1};
  float lightIntensity = 1.f;
  /// Meshes made for this frame only (line ribbons); DrawItems point into them.
  std::vector<std::unique_ptr<Mesh>> frameMeshes;

  size_t itemCount() const {
    size_t n = 0;
    for (auto& v : views) n += v.opaque.size() + v.transparent.size();
    return n;
  }
};

}  // namespace cb
