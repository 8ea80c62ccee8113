/*
 * Turns the box and plane meshes under each enabled surface into navigation data and answers path
 * queries from it. Enabling and disabling maintain one process-wide list, which active() hands out
 * as raw pointers. buildPending() and CalculatePath() both walk that list and build a surface only
 * if no build was tried before, so whichever reaches it first pays for the build.
 */
#include "platform/nav/NavMesh.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/render/MeshRenderer.h"

namespace cb {
namespace {
std::vector<Ref<NavMeshSurface>>& liveSurfaces() {
  static std::vector<Ref<NavMeshSurface>> list;
  return list;
}
}  // namespace

std::vector<NavMeshSurface*> NavMeshSurface::active() {
  auto& list = liveSurfaces();
  // References that have gone empty are dropped here, so callers get no null pointers.
  std::erase_if(list, [](const Ref<NavMeshSurface>& r) { return !r; });
  std::vector<NavMeshSurface*> out;
  out.reserve(list.size());
  for (auto& r : list) out.push_back(r.get());
  return out;
}

void NavMeshSurface::OnEnable() {
  auto& list = liveSurfaces();
  const auto isThis = [this](const auto& r) { return r.get() == this; };
  // Enabling a surface that is already listed keeps its one entry and its place in the order.
  if (std::find_if(list.begin(), list.end(), isThis) == list.end()) list.push_back(this);
}

void NavMeshSurface::OnDisable() {
  auto& list = liveSurfaces();
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; }), list.end());
}

void NavMeshSurface::BuildNavMesh() {
  // Set before the outcome is known: a surface that fails to build is not rebuilt, with its error
  // logged again, at each path query. A direct call still rebuilds.
  tried_ = true;
  NavGeometry geo;
  for (MeshRenderer* mr : gameObject().GetComponentsInChildren<MeshRenderer>()) {
    const int layer = mr->gameObject().layer;
    // The range test comes before the shift, which is undefined for a negative or too large layer.
    // A mask of 5 (binary 101) takes layers 0 and 2.
    if (layerMask != -1 && (layer < 0 || layer > 31 || !(layerMask & (1 << layer)))) continue;
    const Mat4 m = mr->transform().localToWorld();
    if (mr->mesh == "box")
      geo.addBoxTop(m);
    else if (mr->mesh == "plane")
      geo.addRect(m, 5.f, 5.f);  // the plane primitive is 10 × 10 units
  }
  NavBuildSettings s;
  s.cellSize = cellSize;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  std::string error;
  built_ = data_.build(geo, s, &error);
  if (built_)
    spdlog::info("nav: '{}' built {} polygons from {} triangles", gameObject().name, data_.polygonCount(),
                 geo.triangles.size() / 3);
  else
    spdlog::error("nav: '{}' has no navigation mesh: {}", gameObject().name, error);
}

void NavMeshSurface::buildPending() {
  for (NavMeshSurface* s : active())
    if (!s->tried_) s->BuildNavMesh();
}

bool NavMesh::CalculatePath(const Vec3& source, const Vec3& target, int /*areaMask*/, NavMeshPath& path) {
  path.ClearCorners();
  for (NavMeshSurface* s : NavMeshSurface::active()) {
    if (!s->tried_) s->BuildNavMesh();
    // Each surface is asked on its own, so a route that would need two surfaces is not found.
    if (s->built_ && s->data_.findPath(source, target, path.corners)) return true;
  }
  path.ClearCorners();
  return false;
}

void NavMeshSurface::describe(TypeBuilder<NavMeshSurface>& d) {
  d.field("layerMask", &NavMeshSurface::layerMask, "bit per object layer whose meshes are walkable; -1 all");
  d.field("cellSize", &NavMeshSurface::cellSize, "voxel size, units");
  d.field("agentRadius", &NavMeshSurface::agentRadius, "distance kept from edges, units");
  d.field("agentHeight", &NavMeshSurface::agentHeight, "clearance above the surface, units");
  d.method("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}

}  // namespace cb
