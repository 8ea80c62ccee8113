#pragma once
// Triangle meshes kept in memory. Primitives are unit sized like a phone
// engine's: box 1 m cube, sphere 1 m across, cylinder and capsule 2 m tall and
// 1 m across, quad 1 m square facing -Z, plane 10 m square facing up. The GL
// renderer uploads a mesh once and keeps it by address.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  /// Per-vertex colour; alpha is the paint mask (1: tinted by the material
  /// colour, 0: keeps this colour). Empty: white, fully tinted.
  std::vector<Vec4> colors;
  std::vector<uint32_t> triangles;  ///< three indices per triangle
  Vec3 boundsMin{0, 0, 0};
  Vec3 boundsMax{0, 0, 0};

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  void recalculateBounds();

  /// The shared primitive of that name ("box", "cylinder", "sphere",
  /// "capsule", "quad", "plane"), or null for another name.
  static std::shared_ptr<const Mesh> primitive(const std::string& name);
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace cb
