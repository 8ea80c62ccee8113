// Draws a RenderFrame with OpenGL: shadow boxes into one depth texture, then the camera views in
// turn, each with its own clear, opaque items and blended items. The views go into a multisampled
// target that is resolved at the end, or straight into the framebuffer the caller had bound. For
// each pass, items are grouped into batches, their per-instance rows are gathered in rows_ and
// uploaded to one shared buffer, and the batches are drawn from it. Passes reuse eye_, rows_ and
// that buffer, so this order matters. init() must have succeeded first, with the GL context
// current throughout.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/render/GlRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <spdlog/spdlog.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <tuple>

#include "platform/render/Texture2D.h"

namespace cb {
namespace {

// Per-vertex: position, normal, uv, colour (alpha: paint mask).
constexpr int kVertexFloats = 12;
// Per-instance: model matrix, normal matrix (three padded columns), colour,
// uv offset and scale.
constexpr int kInstanceFloats = 16 + 12 + 4 + 4;

// Shared by the scene and depth vertex shaders, so one vertex array serves both. The mat4 takes
// four locations, 4 to 7, which is why the next input sits at 8. The numbers must agree with
// fill() for 0 to 3 and bindInstances() for 4 to 12.
const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iNormal0;
layout(location = 9) in vec4 iNormal1;
layout(location = 10) in vec4 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iUv;
)";

// The uv row holds offset in xy and scale in zw, and scale is applied first: a coordinate of 1
// with scale 2 and offset 0.5 becomes 2.5. The world position is projected into both shadow boxes
// here, and the fragment shader picks between them.
const std::string kVertex = std::string("#version 330 core\n") + kInstanceInputs + R"(
uniform mat4 uVp;
uniform mat4 uLightVp[2];
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vTint;
out vec4 vLight0;
out vec4 vLight1;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
  vUv = aUv * iUv.zw + iUv.xy;
  vColor = aColor;
  vTint = iColor;
  vLight0 = uLightVp[0] * w;
  vLight1 = uLightVp[1] * w;
  gl_Position = uVp * w;
}
)";

// Linear-light shading: sRGB colours are decoded, lit by the sun (with a
// filtered shadow map) and a sky/ground ambient, fogged into the
// horizon colour and encoded again.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vTint;
in vec4 vLight0;
in vec4 vLight1;
uniform int uUnlit;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;  // near box left, far box right
uniform int uShadowOn;  // shadow boxes drawn this frame: 0, 1 (near) or 2
uniform vec2 uShadowBias[2];  // constant and slope parts, in depth units
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
bool inside(vec3 p, float margin) {
  return all(greaterThan(p.xy, vec2(margin))) && all(lessThan(p.xy, vec2(1.0 - margin))) && p.z < 1.0;
}
// The near box where it covers the point (sharp), else the far one, else lit;
// one lookup, where linear filtering of the depth comparison blends 2x2
// texels.
float shadowAt(vec3 n, vec3 l) {
  if (uShadowOn == 0) return 1.0;
  vec3 p0 = vLight0.xyz / vLight0.w * 0.5 + 0.5;
  vec3 p1 = vLight1.xyz / vLight1.w * 0.5 + 0.5;
  bool useNear = inside(p0, 0.01);
  if (!useNear && (uShadowOn < 2 || !inside(p1, 0.002))) return 1.0;
  vec3 p = useNear ? p0 : p1;
  vec2 bias = useNear ? uShadowBias[0] : uShadowBias[1];
  float x = (p.x + (useNear ? 0.0 : 1.0)) * 0.5;
  return texture(uShadowMap, vec3(x, p.y, p.z - bias.x - bias.y * (1.0 - max(dot(n, l), 0.0))));
}
void main() {
  vec4 tex = texture(uTex, vUv);
  vec3 tint = mix(vec3(1.0), vTint.rgb, vColor.a);
  vec3 albedo = toLinear(vColor.rgb * tint * tex.rgb);
  float alpha = vTint.a * tex.a;
  vec3 rgb = albedo;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    vec3 l = -normalize(uLightDir);
    float sun = max(dot(n, l), 0.0) * shadowAt(n, l);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(vec3(0.09, 0.085, 0.08), vec3(0.2, 0.24, 0.32), sky);
    rgb = albedo * (ambient + uLightColor * sun);
  }
  float d = length(vWorld - uEye);
  float fog = smoothstep(uFogEnd * 0.25, uFogEnd, d);
  rgb = mix(rgb, toLinear(uFogColor), fog);
  fragColor = vec4(pow(rgb, vec3(1.0 / 2.2)), alpha);
}
)";

const std::string kDepthVertex = std::string("#version 330 core\n") + kInstanceInputs + R"(
uniform mat4 uVp;
void main() { gl_Position = uVp * iModel * vec4(aPos, 1.0); }
)";
// No colour output is needed: the depth test stage writes the depth by itself.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// A full-screen triangle: the sky from the horizon colour up to the zenith.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.999999, 1.0);
}
)";
// The pixel is unprojected at the near plane (-1) and the far plane (1), and the line between the
// two points is the view direction. The blend is a smoothstep: a direction with y 0.3125 gives up
// = 0.5 and an even mix, and from y 0.625 upwards the zenith colour is full.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvVp;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
  vec4 a = uInvVp * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvVp * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  // Flat at the horizon (the fog colour), deepening towards the zenith.
  float up = clamp(dir.y * 1.6, 0.0, 1.0);
  vec3 c = mix(uHorizon, uZenith, up * up * (3.0 - 2.0 * up));
  fragColor = vec4(c, 1.0);
}
)";

// Returns 0 after logging the driver's message, cut to the buffer's size. The failed shader object
// is deleted here, so the caller has nothing to free.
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

unsigned link(const char* vsSrc, const char* fsSrc) {
  // Both stages are compiled before either is checked, so errors in both reach the log in one run.
  const GLuint vs = compile(GL_VERTEX_SHADER, vsSrc), fs = compile(GL_FRAGMENT_SHADER, fsSrc);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL keeps it until the program itself goes, so the
  // program's id is all that needs tracking.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    spdlog::error("renderer: shader program does not link");
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void deleteMesh(unsigned& vao, unsigned& vbo, unsigned& ibo) {
  // fill() makes the three objects together, so a zero vertex array means that there is nothing to
  // delete. The ids are zeroed afterwards, which makes a second call do nothing.
  if (!vao) return;
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  vao = vbo = ibo = 0;
}

}  // namespace

GlRenderer::GlRenderer() = default;

// These are GL calls, so the context must still be current when the renderer is destroyed. Names
// whose picture did not load share white_ in the texture map; the loop passes over them and white_
// is deleted once after it.
GlRenderer::~GlRenderer() {
  if (!program_) return;
  for (auto& [m, g] : meshes_) deleteMesh(g.vao, g.vbo, g.ibo);
  deleteMesh(scratch_.vao, scratch_.vbo, scratch_.ibo);
  for (auto& [n, t] : textures_)
    if (t != white_) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  freeTarget(msaa_);
  glDeleteProgram(program_);
  if (depthProgram_) glDeleteProgram(depthProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

// Fails only when one of the three programs cannot be built. A missing shadow map is not a
// failure: it turns `shadows` off and the renderer carries on.
bool GlRenderer::init() {
  program_ = link(kVertex.c_str(), kFragment);
  depthProgram_ = link(kDepthVertex.c_str(), kDepthFragment);
  skyProgram_ = link(kSkyVertex, kSkyFragment);
  if (!program_ || !depthProgram_ || !skyProgram_) return false;
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
    const std::string r = name;
    software_ = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                r.find("SwiftShader") != std::string::npos;
  }
  auto loc = [&](const char* n) { return glGetUniformLocation(program_, n); };
  // The locations are filled in by position, so this list must keep the order of the fields in u_.
  u_ = {loc("uVp"),       loc("uUnlit"),      loc("uTex"),     loc("uEye"),       loc("uFogColor"), loc("uFogEnd"),
        loc("uLightDir"), loc("uLightColor"), loc("uLightVp"), loc("uShadowMap"), loc("uShadowOn"),
        loc("uShadowBias")};
  depthVp_ = glGetUniformLocation(depthProgram_, "uVp");
  skyInvVp_ = glGetUniformLocation(skyProgram_, "uInvVp");
  skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
  const unsigned char px[4] = {255, 255, 255, 255};
  // A single white texel stands in where an item has no picture: the shader multiplies by the
  // texture without a branch, and white changes nothing. The filter must be set because GL's
  // default minification filter expects mipmaps, and this texture has one level.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &skyVao_);

  // A CPU rasteriser fills every texel of the maps each frame: a quarter of
  // them there (14 cm texels over the near 140 m box instead of 7 cm).
  if (software_) {
    shadowSize_ = 1024;
    // Written over whatever interval was set before init(). An unchanged far box is then redrawn
    // on every eighth draw.
    farShadowInterval = 8;
  }
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // The boxes lie side by side in one texture: two of 1024 texels make it 2048 by 1024. The
  // fragment shader relies on this when it halves x and adds a half for the far box.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kCascades * shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison mode is what lets a sampler2DShadow read this texture: a lookup gives 1 where the
  // point is no deeper than the stored depth, so lit, and 0 otherwise. With linear filtering the
  // results of the comparisons are blended, not the depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // The framebuffer has no colour attachment, so its draw and read buffers are switched off; left
  // at their defaults they could make it incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::warn("renderer: no shadow map on this GL; drawing without shadows");
    shadows = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Loads a picture at its first use and answers from the map afterwards. A load binds the new
// texture on the active unit, while a hit in the map binds nothing, so the caller has to bind the
// result itself.
unsigned GlRenderer::texture(const std::string& name) {
  if (name.empty()) return white_;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  unsigned id = white_;
  if (TextureRef t = Texture2D::load(name)) {
    // GL's first row is v = 0; ours is the picture's top. Upload bottom first
    // so v = 0 is the bottom of the picture, as mesh and UI coordinates expect.
    std::vector<uint8_t> flipped(t->rgba.size());
    const size_t row = static_cast<size_t>(t->width) * 4;
    // In a picture four rows high, row 0 is copied to row 3 and row 3 to row 0.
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
  // Stored even when loading failed, with white_ as the value, so a missing picture is not looked
  // for again on each draw.
  textures_[name] = id;
  return id;
}

// Makes the GL objects on first use and refills the same ones later, which is how the scratch mesh
// is reused. Attributes shorter than the vertex list are padded: normals point up, uv is 0 and
// colour is white. The padded alpha of 1 is the paint mask, so such a mesh takes the item's tint
// in full.
void GlRenderer::fill(GpuMesh& g, const Mesh& m, bool dynamic) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  std::vector<float> data;
  data.reserve(m.vertices.size() * kVertexFloats);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3 n = i < m.normals.size() ? m.normals[i] : vec::up;
    const Vec2 t = i < m.uv.size() ? m.uv[i] : Vec2(0);
    const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1);
    data.insert(data.end(),
                {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, n.x, n.y, n.z, t.x, t.y, c.x, c.y, c.z, c.w});
  }
  const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  // The vertex array is bound first because it records the index buffer binding and the attribute
  // layout set below. The array buffer binding is not recorded; each glVertexAttribPointer call
  // captures it instead.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * 4), m.triangles.data(),
               usage);
  const GLsizei stride = kVertexFloats * sizeof(float);
  const int sizes[4] = {3, 3, 2, 4};
  // Counts floats, so the four attributes start at 0, 3, 6 and 8, and the total of 12 must equal
  // kVertexFloats.
  size_t off = 0;
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off * sizeof(float)));
    off += static_cast<size_t>(sizes[a]);
  }
  // A divisor of 1 advances these once per instance instead of once per vertex. Their pointers are
  // left unset here, because they depend on the batch and bindInstances() sets them before each
  // draw.
  for (GLuint a = 4; a <= 12; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  g.indexCount = static_cast<int>(m.triangles.size());
}

const GlRenderer::GpuMesh& GlRenderer::upload(const Mesh& m) {
  // Keyed by the mesh's address and filled only once. A mesh drawn this way must therefore keep
  // its contents; one that changes belongs in the frame's frameMeshes, which takes the other path
  // in meshFor().
  auto [it, fresh] = meshes_.try_emplace(&m);
  if (fresh) fill(it->second, m, false);
  return it->second;
}

const GlRenderer::GpuMesh& GlRenderer::meshFor(const DrawItem& item) {
  // Frame-only meshes all go through one scratch mesh, refilled on each call. The returned
  // reference describes this item only until the next such call, so it has to be drawn straight
  // away, as drawBatches() does.
  if (transient_.count(item.mesh)) {
    fill(scratch_, *item.mesh, true);
    return scratch_;
  }
  return upload(*item.mesh);
}

// Appends one row per item in the given order and returns the index of the first, so item i sits
// at row first + i. The order of the values must match the offsets in bindInstances().
size_t GlRenderer::pushInstances(const std::vector<const DrawItem*>& items) {
  const size_t first = rows_.size() / kInstanceFloats;
  for (const DrawItem* it : items) {
    const float* m = glm::value_ptr(it->model);
    rows_.insert(rows_.end(), m, m + 16);
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale: stretching
    // x by 2 scales a normal's x by 0.5. The shader normalises the length later. Each column is
    // padded to four floats because it travels as a vec4.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it->model));
    for (int c = 0; c < 3; ++c) rows_.insert(rows_.end(), {nm[c].x, nm[c].y, nm[c].z, 0.f});
    rows_.insert(rows_.end(), {it->color.r, it->color.g, it->color.b, it->color.a});
    rows_.insert(rows_.end(), {it->uvOffset.x, it->uvOffset.y, it->uvScale.x, it->uvScale.y});
  }
  return first;
}

// Points the bound VAO's per-instance attributes at row `firstRow` of the
// instance buffer.
void GlRenderer::bindInstances(size_t firstRow) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  // Moving the pointers picks the batch's first row, since a plain instanced draw in GL 3.3 has no
  // argument for a starting instance. A row is 36 floats, or 144 bytes, so row 3 begins at byte
  // 432.
  const size_t base = firstRow * kInstanceFloats * sizeof(float);
  auto at = [&](size_t floats) { return reinterpret_cast<void*>(base + floats * sizeof(float)); };
  for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(4 * c));
  for (GLuint c = 0; c < 3; ++c) glVertexAttribPointer(8 + c, 4, GL_FLOAT, GL_FALSE, stride, at(16 + 4 * c));
  // Colour follows the 16 floats of the model matrix and the 12 of the normal matrix, hence 28; uv
  // offset and scale follow its four floats, at 32.
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(28));
  glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, at(32));
}

// Items sharing mesh, texture and lighting become one batch (sorted so);
// without batching, or for frame-only meshes, every item is its own batch.
std::vector<GlRenderer::Batch> GlRenderer::batches(std::vector<const DrawItem*>& items) const {
  // Sorts the caller's vector in place, and a batch's offset is an index into that sorted vector.
  // pushInstances() must therefore run afterwards, on the same vector, or batches would draw other
  // items' rows.
  std::vector<Batch> out;
  if (items.empty()) return out;
  // Within a batch, near instances first: the depth test then skips the
  // shading of what they hide (a software rasteriser pays for every pixel).
  if (batching)
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem* a, const DrawItem* b) {
      if (a->mesh != b->mesh) return a->mesh < b->mesh;
      if (a->texture != b->texture) return a->texture < b->texture;
      if (a->unlit != b->unlit) return a->unlit < b->unlit;
      // Compares squared distances from eye_ to each model's translation, so the caller has to set
      // eye_ before asking for batches.
      return glm::dot(Vec3(a->model[3]) - eye_, Vec3(a->model[3]) - eye_) <
             glm::dot(Vec3(b->model[3]) - eye_, Vec3(b->model[3]) - eye_);
    });
  // Items with keys A, A, B give two batches: offset 0 with count 2, then offset 2 with count 1.
  // Comparing with the last batch is enough because sorting has put equal keys side by side.
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem* it = items[i];
    const bool joins = batching && !out.empty() && !transient_.count(it->mesh) && out.back().first->mesh == it->mesh &&
                       out.back().first->texture == it->texture && out.back().first->unlit == it->unlit;
    if (joins)
      ++out.back().count;
    else
      out.push_back({it, i, 1});
  }
  return out;
}

// Expects the program in use and the instance rows already uploaded, with batch offsets counted
// from the buffer's first row. Shadow casters pass through here too, so they count towards the
// draw call and triangle totals.
void GlRenderer::drawBatches(const std::vector<Batch>& bs, bool depthOnly) {
  for (const Batch& b : bs) {
    // Has to come before bindInstances(): refilling the scratch mesh binds its own vertex buffer,
    // and the instance pointers must be set with the instance buffer bound.
    const GpuMesh& g = meshFor(*b.first);
    glBindVertexArray(g.vao);
    bindInstances(b.offset);
    if (!depthOnly) {
      glUniform1i(u_.unlit, b.first->unlit ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, texture(b.first->texture));
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<long>(g.indexCount / 3) * b.count;
  }
}

void GlRenderer::shadowPass(const RenderFrame& frame, const ShadowCascade& box, int index) {
  // The sun's box as the render pass chose it, snapped to whole shadow-map
  // texels so edges do not crawl as the camera moves.
  const float radius = box.radius;
  const Vec3 centre = box.centre;
  Vec3 L = glm::normalize(frame.lightDirection);
  // With the sun almost overhead, the usual up vector would be nearly parallel to the view
  // direction and lookAt would have no stable sideways axis, so z is used instead.
  const Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The light's eye stands back far enough for the box's tallest casters;
  // the depth range reaches the ground at the box's far corners.
  const float back = 80.f + radius;
  Mat4 lv = glm::lookAtLH(centre - L * back, centre, up);
  // World units covered by one texel: a radius of 70 over 1024 texels gives about 0.137.
  const float texel = 2 * radius / static_cast<float>(shadowSize_);
  // The world origin in light space serves as the reference point. Taking off its remainder puts
  // it on a whole texel: at x = 10.1 with a texel of 0.25 the view shifts by 0.1, to 10.0. While
  // the light keeps its direction, fixed geometry then falls on the same texel grid wherever the
  // box moves.
  Vec4 o = lv * Vec4(0, 0, 0, 1);
  const Vec2 snap{std::fmod(o.x, texel), std::fmod(o.y, texel)};
  lv = glm::translate(Mat4(1.f), Vec3(-snap.x, -snap.y, 0)) * lv;
  // For a radius of 70, the eye stands 150 back and the range reaches 150 + 140 + 30 = 320.
  const float depth = back + 2.f * radius + 30.f;
  const Mat4 lp = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.f, depth);
  lightVp_[index] = lp * lv;
  // Depth bias: a constant part of about a texel and a slope part of two, in
  // the map's 0..1 depth (the near box keeps its tested figures).
  shadowBias_[index] = index == 0 ? Vec2(0.0015f, 0.003f) : Vec2(texel * 1.5f / depth, texel * 3.f / depth);

  // Borrowed for the sort in batches(), so the casters nearest the light come first within a
  // batch. draw() sets it to each camera's eye before the views are batched.
  eye_ = centre - L * back;
  std::vector<const DrawItem*> casters;
  for (const DrawItem& it : box.casters) casters.push_back(&it);
  auto bs = batches(casters);
  rows_.clear();
  pushInstances(casters);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rows_.size() * sizeof(float)), rows_.data(),
               GL_STREAM_DRAW);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(index * shadowSize_, 0, shadowSize_, shadowSize_);
  // glClear ignores the viewport but obeys the scissor. Without it, clearing the near box would
  // wipe the far box, which may be kept from an earlier frame.
  glEnable(GL_SCISSOR_TEST);
  glScissor(index * shadowSize_, 0, shadowSize_, shadowSize_);
  // glClear also obeys the depth mask, so writing must be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, more on steep faces, so that lit surfaces do not
  // shadow themselves. It adds to the bias the fragment shader subtracts.
  glPolygonOffset(1.5f, 2.f);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(depthVp_, 1, GL_FALSE, glm::value_ptr(lightVp_[index]));
  drawBatches(bs, true);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  shadowsReady_ = index + 1;
}

void GlRenderer::drawSky(const CameraView& v) {
  glUseProgram(skyProgram_);
  const Mat4 inv = glm::inverse(v.projection * v.view);
  glUniformMatrix4fv(skyInvVp_, 1, GL_FALSE, glm::value_ptr(inv));
  const Color h = v.clearColor;
  glUniform3f(skyHorizon_, h.r, h.g, h.b);
  // The zenith is derived from the horizon colour: 0.53, 0.72, 0.92 becomes about 0.29, 0.50,
  // 0.97. The horizon is also the fog colour in draw(), so distant objects fade into the sky.
  glUniform3f(skyZenith_, h.r * 0.55f, h.g * 0.7f, std::min(1.f, h.b * 1.05f));
  // The sky leaves the depth buffer as cleared, so the items drawn after it cover it at any
  // distance.
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  // The corners come from gl_VertexID, so this vertex array has no buffers, but the core profile
  // still needs one bound to draw.
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::ensureTargets(int w, int h) {
  if (msaaSamples <= 1) {
    freeTarget(msaa_);
    return;
  }
  // The target is kept from frame to frame and made again when the framebuffer's size changes.
  if (msaa_.fbo && msaa_.width == w && msaa_.height == h) return;
  freeTarget(msaa_);
  msaa_ = makeTarget(w, h, msaaSamples);
  if (!msaa_.fbo) {
    spdlog::warn("renderer: no {}x multisampled target; drawing without anti-aliasing", msaaSamples);
    // Falling back to one sample keeps the failed attempt and its warning from being repeated on
    // each frame.
    msaaSamples = 1;
  }
}

void GlRenderer::draw(const RenderFrame& frame, int fbw, int fbh) {
  const auto t0 = std::chrono::steady_clock::now();
  stats_ = {};
  if (!program_) return;
  transient_.clear();
  // Rebuilt for each frame because it holds bare addresses, which mean nothing once the frame's
  // meshes are gone.
  for (auto& m : frame.frameMeshes) transient_[m.get()] = true;
  GLint outFbo = 0;
  // The caller's framebuffer is where the picture ends up. It is remembered now because the shadow
  // pass binds its own.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outFbo);

  shadowsReady_ = 0;
  if (shadows)
    for (const CameraView& v : frame.views)
      if (!v.clearDepthOnly && v.perspective && !v.shadowCascades.empty()) {
        // Only the first perspective view that is not an overlay and has shadow boxes gets here,
        // because of the break below; the other views reuse its maps.
        const int n = std::min({kCascades, shadowBoxes, static_cast<int>(v.shadowCascades.size())});
        if (n >= 1) shadowPass(frame, v.shadowCascades[0], 0);
        if (n >= 2) {
          const ShadowCascade& far = v.shadowCascades[1];
          // The far box is redrawn when its age reaches the interval, or sooner if its radius
          // changed, its centre moved over 0.5 units or the light turned. Otherwise its half of
          // the texture stays valid together with the matrix and bias stored when it was drawn.
          const bool stale = ++farAge_ >= farShadowInterval || far.radius != farDrawnRadius_ ||
                             glm::length(far.centre - farDrawnCentre_) > 0.5f ||
                             glm::length(frame.lightDirection - farDrawnLight_) > 1e-3f;
          if (stale) {
            shadowPass(frame, far, 1);
            farAge_ = 0;
            farDrawnCentre_ = far.centre;
            farDrawnRadius_ = far.radius;
            farDrawnLight_ = frame.lightDirection;
          }
          // Needed when the far box was not redrawn, since the near pass has just set the count to
          // 1.
          shadowsReady_ = 2;
        }
        break;
      }

  ensureTargets(fbw, fbh);
  const bool msaa = msaa_.fbo != 0;
  glBindFramebuffer(GL_FRAMEBUFFER, msaa ? msaa_.fbo : static_cast<GLuint>(outFbo));
  glDisable(GL_CULL_FACE);
  // The target still holds the last frame, so all of it is cleared first; this colour shows
  // wherever no view draws.
  if (msaa) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbw, fbh);
    glClearColor(0.16f, 0.2f, 0.27f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Stays on for all the views, so that each view's clears touch only its own rectangle.
  glEnable(GL_SCISSOR_TEST);
  const Vec3 L = frame.lightDirection;
  for (const CameraView& v : frame.views) {
    const int x = static_cast<int>(v.rect.x * fbw), y = static_cast<int>(v.rect.y * fbh);
    const int w = static_cast<int>(v.rect.z * fbw), h = static_cast<int>(v.rect.w * fbh);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    // An overlay keeps the colours beneath it but drops their depth, so its items are never hidden
    // by earlier views.
    if (v.clearDepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (v.perspective) drawSky(v);
    }
    eye_ = v.eye;
    std::vector<const DrawItem*> opaque, transparent;
    for (const DrawItem& it : v.opaque) opaque.push_back(&it);
    for (const DrawItem& it : v.transparent) transparent.push_back(&it);
    auto ob = batches(opaque);
    rows_.clear();
    pushInstances(opaque);
    // Equals the number of opaque items, as rows_ was just emptied. Both lists share one upload,
    // so all rows must be in place before glBufferData replaces the buffer.
    const size_t tFirst = pushInstances(transparent);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rows_.size() * sizeof(float)), rows_.data(),
                 GL_STREAM_DRAW);

    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glUniform1i(u_.shadowMap, 1);
    // Unit 0 is made active again because drawBatches() binds the item textures on whichever unit
    // is active; otherwise they would displace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(u_.tex, 0);
    glUniform1i(u_.shadowOn, v.clearDepthOnly ? 0 : shadowsReady_);
    glUniformMatrix4fv(u_.lightVp, kCascades, GL_FALSE, glm::value_ptr(lightVp_[0]));
    glUniform2fv(u_.shadowBias, kCascades, glm::value_ptr(shadowBias_[0]));
    glUniform3f(u_.lightDir, L.x, L.y, L.z);
    const float k = frame.lightIntensity * 1.15f;
    glUniform3f(u_.lightColor, frame.lightColor.r * k, frame.lightColor.g * k, frame.lightColor.b * k);
    const Mat4 vp = v.projection * v.view;
    glUniformMatrix4fv(u_.vp, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3f(u_.eye, v.eye.x, v.eye.y, v.eye.z);
    glUniform3f(u_.fogColor, v.clearColor.r, v.clearColor.g, v.clearColor.b);
    glUniform1f(u_.fogEnd, v.fogEnd);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    drawBatches(ob, false);
    // Transparent items keep their far-to-near order: one call each.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so opaque items hide these, but not written, so a transparent item
    // does not cut out another one drawn after it.
    glDepthMask(GL_FALSE);
    std::vector<Batch> tb;
    // Built by hand because batches() would sort them by mesh and lose the order. With 5 opaque
    // and 3 transparent items, the offsets are 5, 6 and 7.
    for (size_t i = 0; i < transparent.size(); ++i) tb.push_back({transparent[i], tFirst + i, 1});
    drawBatches(tb, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    stats_.instances += static_cast<int>(opaque.size() + transparent.size());
    if (v.frameColor.a > 0 && v.frameWidth > 0) {
      // Four strips just outside the viewport, cleared in the frame's colour:
      // part of the 3D pass, so every UI panel still covers it.
      const int fw = std::max(1, static_cast<int>(std::lround(v.frameWidth * static_cast<float>(fbh) / 720.f)));
      glClearColor(v.frameColor.r, v.frameColor.g, v.frameColor.b, 1.f);
      // The bottom and top strips are widened by fw at both ends to fill the corners, so the side
      // strips need only the view's height. A frameWidth of 2 on a 1080-pixel-high framebuffer
      // gives fw = 3.
      const int strips[4][4] = {{x - fw, y - fw, w + 2 * fw, fw}, {x - fw, y + h, w + 2 * fw, fw},
                                {x - fw, y, fw, h}, {x + w, y, fw, h}};
      for (const auto& s : strips) {
        glScissor(s[0], s[1], s[2], s[3]);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    }
  }
  // The scissor would clip the blit below as well, leaving only the last rectangle copied.
  glDisable(GL_SCISSOR_TEST);
  if (msaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(outFbo));
    // Averages the samples into the caller's framebuffer. Resolving needs source and destination
    // rectangles of equal size, which holds because ensureTargets() matched the target to fbw and
    // fbh.
    glBlitFramebuffer(0, 0, fbw, fbh, 0, 0, fbw, fbh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outFbo));
  glViewport(0, 0, fbw, fbh);
  glBindVertexArray(0);
  glUseProgram(0);
  // Time spent issuing the calls on this thread; nothing here waits for the GPU to finish.
  stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Puts back the framebuffer that was bound on both ways out. On failure the returned target is all
// zero, so callers test fbo. Colour and depth are renderbuffers, which cannot be sampled as
// textures, only drawn to, blitted or read.
GlRenderer::Target GlRenderer::makeTarget(int width, int height, int samples) {
  Target t;
  t.width = width;
  t.height = height;
  GLint prev = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  if (samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  if (samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::error("renderer: offscreen target {}x{} ({} samples) is incomplete", width, height, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    freeTarget(t);
    return t;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
  return t;
}

void GlRenderer::freeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  // Zeroing the ids and the size lets ensureTargets() call this again at no cost and makes it see
  // that there is no target.
  t = {};
}

// Reads from the bound read framebuffer, which must not be multisampled, since glReadPixels
// refuses those. After draw() the caller's framebuffer is bound again and holds the resolved
// picture.
std::vector<unsigned char> GlRenderer::readPixels(int width, int height) {
  std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom to top; PNG rows top to bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  // Swaps rows from the outside in: with a height of 5, rows 0 and 4 and rows 1 and 3 change
  // places and the middle one stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (height - 1 - y) * row);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the screen is opaque
  return px;
}

}  // namespace cb
