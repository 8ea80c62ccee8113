/*
 * Reads materials from JSON, finds the mesh and material a MeshRenderer draws with, and describes
 * the fields of materials, renderers, cameras and lights. Material files and inline text both go
 * through readFields with recordInfo<Material>, so a key means the same in either. Loaded
 * materials are shared by name through a cache; a renderer steps out of that sharing when
 * material() is called.
 */
#include <spdlog/spdlog.h>

#include <fstream>
#include <cmath>
#include <map>

#include "platform/core/AssetPath.h"
#include "platform/core/Describe.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GltfModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MaterialCodec.h"

namespace cb {

void Material::describe(TypeBuilder<Material>& d) {
  d.field("color", &Material::color, "RGBA 0..1, multiplies the texture");
  d.field("mainTexture", &Material::mainTexture, "texture name under assets/textures");
  d.field("mainTextureOffset", &Material::mainTextureOffset, "UV offset");
  d.field("mainTextureScale", &Material::mainTextureScale, "UV scale");
  d.field("unlit", &Material::unlit, "ignores lighting");
}

// Returns an empty string on success, else the error message clipped to 400. The fields are read
// straight into m, and nothing here restores it after an error.
std::string Material::readText(const std::string& text, const std::string& label, Material& m) {
  LoadContext ctx;
  ctx.file = label;
  try {
    readFields(recordInfo<Material>(), &m, json::parse(text), ctx);
    return {};
  } catch (const std::exception& ex) {
    return clipText(ex.what(), 400);
  }
}

// The result is not null even when loading fails: the caller then gets a material that carries the
// name, and the error is logged.
MaterialRef Material::load(const std::string& name) {
  static std::map<std::string, MaterialRef> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto m = std::make_shared<Material>();
  m->name = name;
  Engine* e = Engine::tryGet();
  std::string why;
  const auto file = assetFile(e ? e->assetsDir() : std::filesystem::path("assets"), "materials", name, ".json", why);
  std::ifstream in;
  if (!file.empty()) in.open(file);
  LoadContext ctx;
  ctx.file = file.string();
  try {
    if (file.empty()) throw LoadError(why);
    std::error_code ec;
    // With an error code, file_size returns the largest possible value instead of throwing, so a
    // file whose size cannot be read counts as too large.
    if (!in || std::filesystem::file_size(file, ec) > kMaxContentFileBytes)
      throw LoadError(file.string() + ": material file not found or too large");
    readFields(recordInfo<Material>(), m.get(), json::parse(in), ctx);
  } catch (const std::exception& ex) {
    spdlog::error("material '{}': {}", clipText(name, 80), clipText(ex.what(), 400));
  }
  // A failed load is cached too, so later calls for that name neither read the file nor log again.
  cache[name] = m;
  return m;
}

Material& MeshRenderer::sharedMaterial() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  return *materials[0];
}

// A material created here has no other holder and needs no copy. One made by sharedMaterial() or
// listed in the scene is copied on the first call, and the copy replaces entry 0.
Material& MeshRenderer::material() {
  if (materials.empty()) {
    materials.push_back(std::make_shared<Material>());
    ownsFirst_ = true;
  }
  if (!ownsFirst_) {
    materials[0] = std::make_shared<Material>(*materials[0]);
    ownsFirst_ = true;
  }
  return *materials[0];
}

MeshRef MeshRenderer::sharedMesh() const {
  if (resolvedName_ == mesh) return resolved_;
  // The name is stored before the lookup, so a name that finds nothing is remembered with its null
  // result and not looked up or logged again until mesh changes.
  resolvedName_ = mesh;
  resolved_ = isModelName(mesh) ? loadModelMesh(mesh) : Mesh::primitive(mesh);
  if (!resolved_ && !mesh.empty())
    spdlog::error("mesh renderer on {}: no mesh named '{}'", gameObject().path(), mesh);
  return resolved_;
}

// Without a mesh the box shrinks to the object's position. glm indexes w[column][row], so each
// extent sums one row. Example: a 1 m cube turned 45 degrees about Y has e = 0.5 and gets ext.x =
// 0.707 * 0.5 + 0.707 * 0.5 = 0.707, a box 1.41 m wide.
void MeshRenderer::bounds(Vec3& min, Vec3& max) const {
  const MeshRef m = sharedMesh();
  const Mat4 w = gameObject().transform().localToWorld();
  const Vec3 lo = m ? m->boundsMin : Vec3(0), hi = m ? m->boundsMax : Vec3(0);
  const Vec3 c = Vec3(w * Vec4((lo + hi) * 0.5f, 1));
  const Vec3 e = (hi - lo) * 0.5f;
  // Extent of the transformed box: |M| times the local half-size.
  const Vec3 ext{std::abs(w[0][0]) * e.x + std::abs(w[1][0]) * e.y + std::abs(w[2][0]) * e.z,
                 std::abs(w[0][1]) * e.x + std::abs(w[1][1]) * e.y + std::abs(w[2][1]) * e.z,
                 std::abs(w[0][2]) * e.x + std::abs(w[1][2]) * e.y + std::abs(w[2][2]) * e.z};
  min = c - ext;
  max = c + ext;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& d) {
  d.field("mesh", &MeshRenderer::mesh, "primitive name or model path");
  d.field("materials", &MeshRenderer::materials, "material names or inline materials");
  d.field("castShadows", &MeshRenderer::castShadows, "the mesh casts shadows");
}

// Tagged objects whose camera is missing, inactive or disabled are passed over; null when none is
// left.
Camera* Camera::main() {
  for (GameObject* g : GameObject::FindGameObjectsWithTag("MainCamera"))
    if (auto* c = g->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

void Camera::describe(TypeBuilder<Camera>& d) {
  d.field("fieldOfView", &Camera::fieldOfView, "vertical degrees");
  d.field("nearClipPlane", &Camera::nearClipPlane, "metres");
  d.field("farClipPlane", &Camera::farClipPlane, "metres");
  d.field("depth", &Camera::depth, "draw order, higher on top");
  d.field("rect", &Camera::rect, "viewport x, y, w, h in 0..1 from bottom-left");
  d.field("orthographic", &Camera::orthographic, "parallel projection (orthographicSize) instead of perspective");
  d.field("orthographicSize", &Camera::orthographicSize, "half view height, metres");
  d.field("clearDepthOnly", &Camera::clearDepthOnly, "overlay camera");
  d.field("backgroundColor", &Camera::backgroundColor, "sky colour");
  d.field("cullingMask", &Camera::cullingMask, "layer bits drawn");
  d.field("frameColor", &Camera::frameColor, "a frame just outside the viewport, RGBA 0..1 (alpha 0: none)");
  d.field("frameWidth", &Camera::frameWidth, "the frame's width, pixels at a 720-pixel-high screen");
}

void Light::describe(TypeBuilder<Light>& d) {
  d.field("color", &Light::color, "light colour");
  d.field("intensity", &Light::intensity, "brightness multiplier");
}

}  // namespace cb
