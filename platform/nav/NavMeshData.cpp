/*
 * Builds a Detour navigation mesh from triangles with Recast and answers nearest-point and path
 * queries on it. build() checks and winds the input, voxelises it, filters and erodes the cells,
 * traces polygons and packs them for Detour. The members are set only after each step has
 * succeeded, so a non-null query_ means there is a mesh to ask. Both queries return false without
 * one.
 */
#include "platform/nav/NavMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>

namespace cb {
namespace {

// Sizes of the buffers in findPath(). A route through more than 2048 polygons is cut short of its
// end polygon and so counts as not found.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// build() puts this bit on walkable polygons and the query filters ask for it, so both sides must
// use the same value.
constexpr unsigned short kWalkFlag = 1;

// Recast's objects come from its own allocator and go back through its own
// free functions; these holders keep every early return leak-free.
struct RecastBuild {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  ~RecastBuild() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// Indices are offset by the vertices already present, so many shapes share one list. A second
// rectangle starts at base 4 and adds the triangles 4, 6, 5 and 4, 7, 6.
void NavGeometry::addRect(const Mat4& m, float hx, float hz) {
  const int base = static_cast<int>(vertices.size());
  const Vec3 local[4] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
  for (const Vec3& p : local) vertices.push_back(Vec3(m * Vec4(p, 1.f)));
  triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void NavGeometry::addBoxTop(const Mat4& m) {
  // The top face of a unit box is a rectangle at local y = 0.5.
  Mat4 top = m;
  // Only the translation column changes; rotation and scale stay. For a box at y = 3 scaled by 2
  // in height, the rectangle lands at 3 + 0.5 × 2 = 4.
  top[3] = m * Vec4(0, 0.5f, 0, 1);
  addRect(top, 0.5f, 0.5f);
}

void NavMeshData::DtNavMeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavMeshData::DtQueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() { clear(); }

// The query goes first because it holds a plain pointer to the mesh.
void NavMeshData::clear() {
  query_.reset();
  mesh_.reset();
  polyCount_ = 0;
}

bool NavMeshData::build(const NavGeometry& g, const NavBuildSettings& s, std::string* error) {
  clear();
  if (g.empty() || g.vertices.empty()) return fail(error, "no walkable geometry");
  const int nverts = static_cast<int>(g.vertices.size());
  const int ntris = static_cast<int>(g.triangles.size() / 3);
  for (int idx : g.triangles)
    if (idx < 0 || idx >= nverts) return fail(error, "triangle index outside the vertex list");

  std::vector<float> verts(static_cast<size_t>(nverts) * 3);
  for (int i = 0; i < nverts; ++i) {
    verts[i * 3 + 0] = g.vertices[i].x;
    verts[i * 3 + 1] = g.vertices[i].y;
    verts[i * 3 + 2] = g.vertices[i].z;
  }
  // Recast takes a triangle as walkable only when its normal points up; road
  // pieces may come mirrored, so every triangle is wound to face up.
  std::vector<int> tris(g.triangles);
  // Only the sign of the normal's y matters. With a = (0,0,0), b = (1,0,0), c = (0,0,1) it is -1,
  // so b and c are swapped. A vertical triangle gives 0 and stays as it is.
  for (int t = 0; t < ntris; ++t) {
    const Vec3& a = g.vertices[tris[t * 3]];
    const Vec3& b = g.vertices[tris[t * 3 + 1]];
    const Vec3& c = g.vertices[tris[t * 3 + 2]];
    if (glm::cross(b - a, c - a).y < 0) std::swap(tris[t * 3 + 1], tris[t * 3 + 2]);
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast wants whole cells. Height and radius round up so that the agent never gets less room
  // than asked, and climb rounds down so that it never steps higher. With the defaults, 2 / 0.2
  // gives 10 cells, 0.5 / 0.2 = 2.5 gives 2, and 0.6 / 0.4 = 1.5 gives 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  // A side length squared: the default 4 drops isolated regions of fewer than 16 cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = 400;
  // Detour accepts no more than 6 vertices per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.cellSize * 6.f;
  cfg.detailSampleMaxError = s.cellHeight;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the surface so the clearance test has cells to look at.
  cfg.bmax[1] += s.agentHeight + s.cellHeight;
  // Width and height here are the grid's x and z sizes, not its vertical extent. They round to the
  // nearest cell, so a strip 0.1 units wide at cell size 0.4 gives 0 and is refused below.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return fail(error, "walkable geometry has no area");

  rcContext ctx(false);
  RecastBuild rb;
  if (!rcCreateHeightfield(&ctx, *rb.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail(error, "out of memory for the height field");
  // Zero is Recast's unwalkable area; the marking call changes only the triangles that are flat
  // enough.
  std::vector<unsigned char> areas(ntris, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *rb.solid,
                            cfg.walkableClimb))
    return fail(error, "rasterising the geometry failed");
  // The filters change the spans in place, so they run before the compact field is made from them.
  // This one can make spans walkable again and therefore comes before the two that only take
  // walkability away.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rb.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rb.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rb.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rb.solid, *rb.chf))
    return fail(error, "building the compact height field failed");
  // Shrinking the area before regions and polygons are made lets later queries treat the agent as
  // a point. Two cells come off each border at the default settings, so a strip four cells wide
  // disappears.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rb.chf)) return fail(error, "eroding failed");
  // rcBuildRegions() grows its regions from this distance field, so it has to exist first.
  if (!rcBuildDistanceField(&ctx, *rb.chf)) return fail(error, "building the distance field failed");
  if (!rcBuildRegions(&ctx, *rb.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail(error, "building regions failed");
  if (!rcBuildContours(&ctx, *rb.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rb.cset))
    return fail(error, "building contours failed");
  if (!rcBuildPolyMesh(&ctx, *rb.cset, cfg.maxVertsPerPoly, *rb.pmesh))
    return fail(error, "building the polygon mesh failed");
  // The steps above can all succeed and still leave nothing, so an empty result needs its own
  // test.
  if (rb.pmesh->npolys == 0) return fail(error, "no walkable area left (surface narrower than the agent?)");
  if (!rcBuildPolyMeshDetail(&ctx, *rb.pmesh, *rb.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                             *rb.dmesh))
    return fail(error, "building the detail mesh failed");
  // Recast leaves the flags at zero, and a polygon without the walk bit would be invisible to the
  // query filters.
  for (int i = 0; i < rb.pmesh->npolys; ++i)
    rb.pmesh->flags[i] = rb.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p{};
  // Vertices are still in cell units; bmin, cs and ch below let Detour turn them into world
  // positions.
  p.verts = rb.pmesh->verts;
  p.vertCount = rb.pmesh->nverts;
  p.polys = rb.pmesh->polys;
  p.polyAreas = rb.pmesh->areas;
  p.polyFlags = rb.pmesh->flags;
  p.polyCount = rb.pmesh->npolys;
  p.nvp = rb.pmesh->nvp;
  p.detailMeshes = rb.dmesh->meshes;
  p.detailVerts = rb.dmesh->verts;
  p.detailVertsCount = rb.dmesh->nverts;
  p.detailTris = rb.dmesh->tris;
  p.detailTriCount = rb.dmesh->ntris;
  // These three are in world units, unlike their namesakes in cfg, which count cells.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, rb.pmesh->bmin);
  rcVcopy(p.bmax, rb.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return fail(error, "Detour refused the mesh (too many vertices?)");

  std::unique_ptr<dtNavMesh, DtNavMeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // only freed by the mesh once init took it
    return fail(error, "initialising the Detour mesh failed");
  }
  std::unique_ptr<dtNavMeshQuery, DtQueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) return fail(error, "initialising the query failed");
  // Moving the owners does not move the mesh itself, so the pointer the query took in init() stays
  // valid.
  mesh_ = std::move(mesh);
  query_ = std::move(query);
  polyCount_ = rb.pmesh->npolys;
  // The default radius of 0.6 gives 2.4, so the minimum of 4 applies; a radius of 1.5 gives 6.
  snapReach_ = std::max(4.f, s.agentRadius * 4.f);
  return true;
}

bool NavMeshData::nearestPoint(const Vec3& p, float reach, Vec3& out) const {
  if (!query_) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  // Half sizes of a cube around the point, so the search reaches equally far up, down and
  // sideways.
  const float ext[3] = {reach, reach, reach};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // tested. `out` is left untouched then.
  if (dtStatusFailed(query_->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || !ref) return false;
  out = {nearest[0], nearest[1], nearest[2]};
  return true;
}

bool NavMeshData::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!query_) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  // Wide horizontally (a stop or a bus stands beside the lane), and tall
  // enough to reach down from a probe point above the road.
  const float ext[3] = {snapReach_, 4.f, snapReach_};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(query_->findNearestPoly(&from.x, ext, &filter, &startRef, start)) || !startRef) return false;
  if (dtStatusFailed(query_->findNearestPoly(&to.x, ext, &filter, &endRef, end)) || !endRef) return false;

  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  // When the end cannot be reached, Detour still succeeds with a path to the closest polygon it
  // found. Comparing the last polygon with endRef rejects that.
  if (dtStatusFailed(query_->findPath(startRef, endRef, start, end, &filter, polys.data(), &npolys,
                                      kMaxPathPolys)) ||
      npolys == 0 || polys[npolys - 1] != endRef)
    return false;

  std::vector<float> pts(kMaxCorners * 3);
  int n = 0;
  // Pulls the polygon corridor tight, so points appear only where the path turns. An unobstructed
  // route yields just its start and end.
  if (dtStatusFailed(query_->findStraightPath(start, end, polys.data(), npolys, pts.data(), nullptr, nullptr, &n,
                                              kMaxCorners, 0)))
    return false;
  corners.reserve(n);
  for (int i = 0; i < n; ++i) corners.push_back({pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]});
  return !corners.empty();
}

}  // namespace cb
