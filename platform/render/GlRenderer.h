#pragma once
// Draws a RenderFrame with OpenGL 3.3 core: one lit, textured, fogged shader,
// meshes uploaded once, textures loaded by name. Needs a current GL context
// (the desktop front end makes one); none of this runs headless.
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

  /// Compiles the shader; false (and a logged error) when the context cannot.
  bool init();
  /// Draws every view of the frame into the bound framebuffer of that size.
  void draw(const RenderFrame& frame, int framebufferWidth, int framebufferHeight);
  /// GL name of the texture of that name (a white one when it cannot load).
  unsigned texture(const std::string& name);
  /// Draw calls issued by the last draw().
  int drawCalls() const { return drawCalls_; }

  /// An offscreen colour + depth target (screen capture at a multiple of the
  /// window's resolution).
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  static Target makeTarget(int width, int height);
  static void freeTarget(Target& t);
  /// RGBA pixels of the bound read framebuffer, rows top to bottom.
  static std::vector<unsigned char> readPixels(int width, int height);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  const GpuMesh& upload(const Mesh& m);
  void fill(GpuMesh& g, const Mesh& m, bool dynamic);
  void drawItem(const DrawItem& item, const CameraView& view, bool transient);

  unsigned program_ = 0;
  unsigned white_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  GpuMesh scratch_;  // frame-only meshes (line ribbons) stream through here
  std::unordered_map<std::string, unsigned> textures_;
  struct Uniforms {
    int mvp, model, normal, color, uvOffset, uvScale, unlit, tex, eye, fogColor, fogEnd, lightDir, lightColor;
  } u_{};
  int drawCalls_ = 0;
};

}  // namespace cb
