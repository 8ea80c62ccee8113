#define GL_GLEXT_PROTOTYPES 1
#include "platform/render/GlRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <spdlog/spdlog.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <unordered_set>

#include "platform/render/Texture2D.h"

namespace cb {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec2 uUvOffset;
uniform vec2 uUvScale;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
  vWorld = (uModel * vec4(aPos, 1.0)).xyz;
  vNormal = uNormal * aNormal;
  vUv = aUv * uUvScale + uUvOffset;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// Sunlight plus a sky/ground ambient term, then distance fog into the sky
// colour so far buildings fade instead of popping at the far plane.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform int uUnlit;
uniform sampler2D uTex;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTex, vUv);
  vec3 rgb = base.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, -normalize(uLightDir)), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(vec3(0.28, 0.27, 0.25), vec3(0.45, 0.5, 0.58), sky);
    rgb = base.rgb * (ambient + uLightColor * sun * 0.85);
  }
  float d = length(vWorld - uEye);
  float fog = smoothstep(uFogEnd * 0.3, uFogEnd, d);
  fragColor = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

unsigned compile(GLenum kind, const char* src) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    spdlog::error("renderer: shader does not compile: {}", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
  if (!program_) return;
  for (auto& [m, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  if (scratch_.vao) {
    glDeleteVertexArrays(1, &scratch_.vao);
    glDeleteBuffers(1, &scratch_.vbo);
    glDeleteBuffers(1, &scratch_.ibo);
  }
  for (auto& [n, t] : textures_)
    if (t != white_) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
  glDeleteProgram(program_);
}

bool GlRenderer::init() {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    spdlog::error("renderer: shader program does not link");
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  auto loc = [&](const char* n) { return glGetUniformLocation(program_, n); };
  u_ = {loc("uMvp"),   loc("uModel"), loc("uNormal"),   loc("uColor"),  loc("uUvOffset"),
        loc("uUvScale"), loc("uUnlit"), loc("uTex"),    loc("uEye"),    loc("uFogColor"),
        loc("uFogEnd"), loc("uLightDir"), loc("uLightColor")};
  const unsigned char px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

unsigned GlRenderer::texture(const std::string& name) {
  if (name.empty()) return white_;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  unsigned id = white_;
  if (TextureRef t = Texture2D::load(name)) {
    // GL's first row is v = 0; ours is the picture's top. Upload bottom first
    // so v = 0 is the bottom of the picture, as mesh and UI coordinates expect.
    std::vector<uint8_t> flipped(t->rgba.size());
    const size_t row = static_cast<size_t>(t->width) * 4;
    for (int y = 0; y < t->height; ++y)
      std::copy_n(t->rgba.begin() + static_cast<long>(y * row), row,
                  flipped.begin() + static_cast<long>((t->height - 1 - y) * row));
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  textures_[name] = id;
  return id;
}

void GlRenderer::fill(GpuMesh& g, const Mesh& m, bool dynamic) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  std::vector<float> data;
  data.reserve(m.vertices.size() * 8);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3 n = i < m.normals.size() ? m.normals[i] : vec::up;
    const Vec2 t = i < m.uv.size() ? m.uv[i] : Vec2(0);
    data.insert(data.end(), {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, n.x, n.y, n.z, t.x, t.y});
  }
  const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * 4), m.triangles.data(),
               usage);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  g.indexCount = static_cast<int>(m.triangles.size());
}

const GlRenderer::GpuMesh& GlRenderer::upload(const Mesh& m) {
  auto [it, fresh] = meshes_.try_emplace(&m);
  if (fresh) fill(it->second, m, false);
  return it->second;
}

void GlRenderer::drawItem(const DrawItem& item, const CameraView& view, bool transient) {
  if (!item.mesh) return;
  const GpuMesh* g;
  if (transient) {
    fill(scratch_, *item.mesh, true);
    g = &scratch_;
  } else {
    g = &upload(*item.mesh);
  }
  const Mat4 mvp = view.projection * view.view * item.model;
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.model));
  glUniformMatrix4fv(u_.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
  glUniformMatrix3fv(u_.normal, 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4f(u_.color, item.color.r, item.color.g, item.color.b, item.color.a);
  glUniform2f(u_.uvOffset, item.uvOffset.x, item.uvOffset.y);
  glUniform2f(u_.uvScale, item.uvScale.x, item.uvScale.y);
  glUniform1i(u_.unlit, item.unlit ? 1 : 0);
  glBindTexture(GL_TEXTURE_2D, texture(item.texture));
  glBindVertexArray(g->vao);
  glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
}

void GlRenderer::draw(const RenderFrame& frame, int fbw, int fbh) {
  drawCalls_ = 0;
  if (!program_) return;
  std::unordered_set<const Mesh*> transient;
  for (auto& m : frame.frameMeshes) transient.insert(m.get());
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(u_.tex, 0);
  const Vec3 L = frame.lightDirection;
  glUniform3f(u_.lightDir, L.x, L.y, L.z);
  glUniform3f(u_.lightColor, frame.lightColor.r * frame.lightIntensity, frame.lightColor.g * frame.lightIntensity,
              frame.lightColor.b * frame.lightIntensity);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  for (const CameraView& v : frame.views) {
    const int x = static_cast<int>(v.rect.x * fbw), y = static_cast<int>(v.rect.y * fbh);
    const int w = static_cast<int>(v.rect.z * fbw), h = static_cast<int>(v.rect.w * fbh);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    if (v.clearDepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glUniform3f(u_.eye, v.eye.x, v.eye.y, v.eye.z);
    glUniform3f(u_.fogColor, v.clearColor.r, v.clearColor.g, v.clearColor.b);
    glUniform1f(u_.fogEnd, v.fogEnd);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    for (const DrawItem& it : v.opaque) drawItem(it, v, transient.count(it.mesh) > 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& it : v.transparent) drawItem(it, v, transient.count(it.mesh) > 0);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbw, fbh);
  glBindVertexArray(0);
  glUseProgram(0);
}

GlRenderer::Target GlRenderer::makeTarget(int width, int height) {
  Target t;
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::error("renderer: offscreen target {}x{} is incomplete", width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    freeTarget(t);
  }
  return t;
}

void GlRenderer::freeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

std::vector<unsigned char> GlRenderer::readPixels(int width, int height) {
  std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom to top; PNG rows top to bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (height - 1 - y) * row);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the screen is opaque
  return px;
}

}  // namespace cb
