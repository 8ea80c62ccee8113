#pragma once
// Path queries against the running scene's navigation mesh. The mesh is the
// walkable top of the roads: a NavMeshSurface on the roads' root object turns
// the box and plane meshes below it into a Detour mesh when its scene has
// loaded (a surface enabled later: the first time a path is asked for, or
// when BuildNavMesh is called).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavMeshData.h"

namespace cb {

template <class T>
class TypeBuilder;

/// The corner points of a path, first the start, last the end.
struct NavMeshPath {
  std::vector<Vec3> corners;
  void ClearCorners() { corners.clear(); }
};

namespace NavMeshAreas {
inline constexpr int AllAreas = -1;
}

class NavMesh {
 public:
  /// Fills `path` with the corners from `source` to `target` on the first
  /// live surface that connects them. A path that cannot be found leaves
  /// `path` without corners and returns false. Every area counts as
  /// walkable; `areaMask` is accepted for the callers' sake.
  static bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);
};

/// The roads of a scene as a navigation mesh.
class NavMeshSurface : public Component {
 public:
  int layerMask = -1;         ///< object layers whose box/plane meshes are walkable (bit per layer)
  float cellSize = 0.4f;      ///< voxel size, units
  float agentRadius = 0.6f;   ///< distance kept from the surface's edges, units
  float agentHeight = 2.f;    ///< clearance above the surface, units

  /// Collects the meshes under this object and builds the mesh now; logs and
  /// leaves the surface empty when nothing walkable is found.
  void BuildNavMesh();
  bool built() const { return built_; }
  const NavMeshData& data() const { return data_; }

  void OnEnable() override;
  void OnDisable() override;

  /// Live surfaces, oldest first.
  static std::vector<NavMeshSurface*> active();
  /// Builds every live surface that has not been built yet (at scene load).
  static void buildPending();

  static void describe(TypeBuilder<NavMeshSurface>& d);

 private:
  NavMeshData data_;
  bool built_ = false;
  bool tried_ = false;
  friend class NavMesh;
};

}  // namespace cb
