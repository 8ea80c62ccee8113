#pragma once
// Draws a RenderFrame with OpenGL 3.3 core. Per frame: two shadow maps of the
// sun following the main camera (a sharp one round the bus, a coarse one out
// over the city in view), then every view into a 4x multisampled target
// (resolved into the framebuffer bound when draw() is called): a sky
// gradient, the opaque items batched by mesh, texture and lighting into
// instanced draw calls, then the transparent items far to near. Lighting is
// done in linear light (material colours are sRGB) with distance fog into the
// horizon colour. Needs a current GL context; none of this runs headless.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace cb {

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders; false (and a logged error) when the context cannot.
  bool init();
  /// Draws every view of the frame into the bound framebuffer of that size.
  void draw(const RenderFrame& frame, int framebufferWidth, int framebufferHeight);
  /// GL name of the texture of that name (a white one when it cannot load).
  unsigned texture(const std::string& name);

  /// What the last draw() cost.
  struct Stats {
    int drawCalls = 0;     ///< shadow pass, sky and scene draw calls
    long triangles = 0;    ///< triangles submitted (instances counted)
    int instances = 0;     ///< draw items drawn
    double cpuMs = 0;      ///< wall time spent in draw() on the CPU
  };
  const Stats& stats() const { return stats_; }
  int drawCalls() const { return stats_.drawCalls; }

  /// Batching of items that share a mesh into instanced calls (on by
  /// default); off, every item is its own call, for comparison.
  bool batching = true;
  /// Sun shadows (on by default).
  bool shadows = true;
  /// Shadow boxes drawn of those a view asks for: 2 the near and the far
  /// one, 1 the near one only (shadows end 140 m round the bus).
  int shadowBoxes = 2;
  /// Frames the far box's map is kept before it is drawn again (it is drawn
  /// at once when its box steps on or the sun turns); 8 on a software GL.
  int farShadowInterval = 4;
  /// Samples of the multisampled target; 1 draws straight into the bound
  /// framebuffer.
  int msaaSamples = 4;
  /// True when GL runs on the CPU (llvmpipe, softpipe, SwiftShader), where
  /// every extra sample costs a full frame of shading (set by init()).
  bool softwareRasterizer() const { return software_; }

  /// An offscreen colour + depth target (screen capture at a multiple of the
  /// window's resolution).
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  static Target makeTarget(int width, int height, int samples = 0);
  static void freeTarget(Target& t);
  /// RGBA pixels of the bound read framebuffer, rows top to bottom.
  static std::vector<unsigned char> readPixels(int width, int height);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Batch {
    const DrawItem* first = nullptr;
    size_t offset = 0;  // first instance row
    int count = 0;
  };
  const GpuMesh& upload(const Mesh& m);
  void fill(GpuMesh& g, const Mesh& m, bool dynamic);
  const GpuMesh& meshFor(const DrawItem& item);
  void bindInstances(size_t firstRow);
  size_t pushInstances(const std::vector<const DrawItem*>& items);
  std::vector<Batch> batches(std::vector<const DrawItem*>& items) const;
  void drawBatches(const std::vector<Batch>& bs, bool depthOnly);
  void shadowPass(const RenderFrame& frame, const ShadowCascade& box, int index);
  void drawSky(const CameraView& view);
  void ensureTargets(int w, int h);

  unsigned program_ = 0, depthProgram_ = 0, skyProgram_ = 0;
  unsigned white_ = 0;
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  std::vector<float> rows_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Mesh*, bool> transient_;
  GpuMesh scratch_;  // frame-only meshes (line ribbons) stream through here
  unsigned skyVao_ = 0;
  std::unordered_map<std::string, unsigned> textures_;
  struct Uniforms {
    int vp, unlit, tex, eye, fogColor, fogEnd, lightDir, lightColor, lightVp, shadowMap, shadowOn, shadowBias;
  } u_{};
  int depthVp_ = -1, skyInvVp_ = -1, skyHorizon_ = -1, skyZenith_ = -1;
  // The near and far shadow boxes' maps, side by side in one texture (one
  // lookup in the shader, which a software rasteriser runs for every pixel).
  static constexpr int kCascades = 2;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 2048;
  Mat4 lightVp_[kCascades] = {Mat4(1.f), Mat4(1.f)};
  Vec2 shadowBias_[kCascades] = {};
  Vec3 eye_{0, 0, 0};  // where batches are sorted near to far from
  int shadowsReady_ = 0;  // boxes usable this frame
  // The far box's map is redrawn every few frames, or when its box stepped on
  // or the sun moved: what it shades is far away, its texels half a metre.
  Vec3 farDrawnCentre_{0, 0, 0}, farDrawnLight_{0, 0, 0};
  float farDrawnRadius_ = 0;
  int farAge_ = 1 << 20;
  Target msaa_;
  Stats stats_;
  bool software_ = false;
};

}  // namespace cb
