#pragma once
// A walkable surface for path queries: triangles in, a Detour navigation mesh
// out. Knows nothing of scenes; NavMeshSurface feeds it the roads of one.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace cb {

/// Recast voxelisation and agent settings. Units are world units (metres).
struct NavBuildSettings {
  float cellSize = 0.4f;        ///< horizontal voxel size; roads are wide, so coarse is fine
  float cellHeight = 0.2f;      ///< vertical voxel size; the surface ends up one cell above the input
  float agentHeight = 2.f;      ///< clearance needed above the surface
  float agentRadius = 0.6f;     ///< kept away from the surface's edges
  float agentMaxClimb = 0.5f;   ///< highest step between neighbouring cells
  float agentMaxSlope = 45.f;   ///< degrees; steeper triangles are not walkable
  float regionMinSize = 4.f;    ///< cells² below which islands are dropped (as a side length)
};

/// Triangle soup: three indices per triangle into `vertices`, wound either way.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;

  /// The top face of a unit box (±0.5, top at y = +0.5) placed by `localToWorld`.
  void addBoxTop(const Mat4& localToWorld);
  /// A flat rectangle of half sizes (hx, hz) at local y = 0 placed by `localToWorld`.
  void addRect(const Mat4& localToWorld, float hx, float hz);
  bool empty() const { return triangles.empty(); }
};

class NavMeshData {
 public:
  NavMeshData();
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  /// Builds the mesh. Returns false with a reason in `error` (nothing to
  /// walk on, Recast or Detour failure); the previous mesh is then gone.
  bool build(const NavGeometry& geometry, const NavBuildSettings& settings, std::string* error = nullptr);
  bool ready() const { return query_ != nullptr; }
  int polygonCount() const { return polyCount_; }

  /// Corner points of the straight path from `from` to `to`, both snapped to
  /// the nearest surface within a few units. Returns false (and no corners)
  /// when either end is off the mesh or the two are not connected. A partial
  /// path that stops short of `to` counts as not found.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  /// The nearest point of the surface within `reach` units, if any.
  bool nearestPoint(const Vec3& p, float reach, Vec3& out) const;

 private:
  void clear();
  struct DtNavMeshDeleter {
    void operator()(dtNavMesh* m) const;
  };
  struct DtQueryDeleter {
    void operator()(dtNavMeshQuery* q) const;
  };
  std::unique_ptr<dtNavMesh, DtNavMeshDeleter> mesh_;
  std::unique_ptr<dtNavMeshQuery, DtQueryDeleter> query_;
  int polyCount_ = 0;
  float snapReach_ = 4.f;  // horizontal half extent used to find the ends' polygons
};

}  // namespace cb
