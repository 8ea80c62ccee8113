/*
 * Builds the built-in shapes in code and hands them out by name as shared, read-only meshes. Each
 * shape is assembled from helpers that append vertices and triangles to a mesh, offsetting indices
 * by the vertices already there, so pieces can be combined in one mesh. The whole set is made at
 * the first call of Mesh::primitive and lives until the program ends. Throughout, triangle corners
 * are ordered so that (second - first) x (third - first) points the way the surface faces.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <map>

namespace cb {
namespace {

constexpr float kPi = 3.14159265358979f;

// Corners must go round the face so that (b - a) x (c - a) points along n. Faces share no
// vertices, since each needs its own flat normal and UVs: a box has 24 vertices, not 8.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (const Vec3& p : {a, b, c, d}) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
  }
  m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh makeBox() {
  Mesh m;
  const float h = 0.5f;
  addQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  addQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  addQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  addQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  addQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  return m;
}

// A surface of revolution around +Y from a profile of (radius, y, normal) rings.
struct Ring {
  float r, y;
  Vec2 n;  // normal in the (radial, y) plane
  float v;
};

// Rings must run from low y to high y, or the triangles face inwards. Each ring has segments + 1
// vertices: the last repeats the first position with u = 1, so the texture does not run backwards
// across the closing strip.
void addLathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (const Ring& ring : rings)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * s / segments;
      const float cx = std::sin(a), cz = std::cos(a);
      m.vertices.push_back({ring.r * cx, ring.y, ring.r * cz});
      m.normals.push_back(glm::normalize(Vec3{ring.n.x * cx, ring.n.y, ring.n.x * cz}));
      m.uv.push_back({static_cast<float>(s) / segments, ring.v});
    }
  const uint32_t row = segments + 1;
  for (uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // b lies one ring above a. With base 0 and 24 segments, i = 1 and s = 2 give a = 27 and b =
      // 52, so the triangles are 27, 28, 53 and 27, 53, 52.
      const uint32_t a = base + i * row + s, b = a + row;
      m.triangles.insert(m.triangles.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
}

// The rim has its own vertices because its normals point along y, while those of a cylinder's side
// point outwards.
void addCap(Mesh& m, float y, float r, bool up, int segments) {
  const auto centre = static_cast<uint32_t>(m.vertices.size());
  const Vec3 n{0, up ? 1.f : -1.f, 0};
  m.vertices.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uv.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    m.vertices.push_back({r * std::sin(a), y, r * std::cos(a)});
    m.normals.push_back(n);
    m.uv.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    const uint32_t a = centre + 1 + s;
    // The same corner order seen from below would face up, so the lower cap swaps two corners.
    if (up)
      m.triangles.insert(m.triangles.end(), {centre, a, a + 1});
    else
      m.triangles.insert(m.triangles.end(), {centre, a + 1, a});
  }
}

std::vector<Ring> hemisphere(float r, float yCentre, bool top, int steps, float v0, float v1) {
  std::vector<Ring> out;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    // Latitude runs from 0 to 90 degrees for the top and from -90 to 0 for the bottom, both
    // upwards as addLathe needs. For the top with r = 0.5, t = 0.5 gives 45 degrees: ring radius
    // and height above yCentre are both about 0.354.
    const float phi = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;  // latitude
    out.push_back({r * std::cos(phi), yCentre + r * std::sin(phi), {std::cos(phi), std::sin(phi)},
                   v0 + (v1 - v0) * t});
  }
  return out;
}

Mesh makeSphere() {
  Mesh m;
  auto rings = hemisphere(0.5f, 0, false, 8, 0, 0.5f);
  auto top = hemisphere(0.5f, 0, true, 8, 0.5f, 1);
  // Both halves contain the equator, so the top's copy is skipped: 9 + 8 = 17 rings.
  rings.insert(rings.end(), top.begin() + 1, top.end());
  addLathe(m, rings, 24);
  return m;
}

Mesh makeCylinder() {
  Mesh m;
  addLathe(m, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, 24);
  addCap(m, 1, 0.5f, true, 24);
  addCap(m, -1, 0.5f, false, 24);
  return m;
}

Mesh makeCapsule() {
  Mesh m;
  auto rings = hemisphere(0.5f, -0.5f, false, 6, 0, 0.25f);
  auto top = hemisphere(0.5f, 0.5f, true, 6, 0.75f, 1);
  // Here both equators stay: they lie at y = -0.5 and 0.5, and the strip joining them is the
  // straight side, with v from 0.25 to 0.75.
  rings.insert(rings.end(), top.begin(), top.end());
  addLathe(m, rings, 24);
  return m;
}

Mesh makeQuad() {
  Mesh m;
  // Faces -z, with u growing towards -x.
  addQuad(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

Mesh makePlane() {
  Mesh m;
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      // 11 x 11 vertices span 10 x 10 units, from (5, 5) down to (-5, -5) in x and z, so u and v
      // grow towards -x and -z.
      m.vertices.push_back({5.f - x, 0, 5.f - z});
      m.normals.push_back({0, 1, 0});
      m.uv.push_back({static_cast<float>(x) / n, static_cast<float>(z) / n});
    }
  for (uint32_t z = 0; z < n; ++z)
    for (uint32_t x = 0; x < n; ++x) {
      const uint32_t a = z * (n + 1) + x, b = a + n + 1;
      m.triangles.insert(m.triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  return m;
}

}  // namespace

void Mesh::recalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
  // lies away from it.
  boundsMin = boundsMax = vertices[0];
  for (const Vec3& v : vertices) {
    boundsMin = glm::min(boundsMin, v);
    boundsMax = glm::max(boundsMax, v);
  }
}

MeshRef Mesh::primitive(const std::string& name) {
  static const std::map<std::string, MeshRef> all = [] {
    std::map<std::string, MeshRef> out;
    auto add = [&](const char* n, Mesh m) {
      m.name = n;
      m.recalculateBounds();
      // Name and bounds are set before this point because the mesh is const from here on.
      out[n] = std::make_shared<const Mesh>(std::move(m));
    };
    add("box", makeBox());
    add("sphere", makeSphere());
    add("cylinder", makeCylinder());
    add("capsule", makeCapsule());
    add("quad", makeQuad());
    add("plane", makePlane());
    return out;
  }();
  auto it = all.find(name);
  // The name must match exactly; an unknown one gives null without a log entry.
  return it == all.end() ? nullptr : it->second;
}

}  // namespace cb
