/*
 * Draws a navigation path along the ground from this object to a destination. Draw picks the
 * destination and either calls trace at once or, when no lines are being drawn, marks the work as
 * pending. Pending work is done by Update once drawing resumes, or by path when a caller needs the
 * corners sooner. Stop clears the line and holds back the periodic redraw until Draw is called
 * again.
 */
#include "route/NavmeshPathDraw.h"

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/core/Engine.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "route/BusStop.h"

namespace cb {
namespace {
/// False only in a run that said no one draws (a render pass that builds no draw lists).
bool linesDrawn() {
  const RenderSystem* rs = Engine::get().system<RenderSystem>();
  // No render system counts as drawing, so the path is then computed without delay.
  return !rs || rs->buildDrawLists;
}
}  // namespace

void NavmeshPathDraw::Awake() {
  Instance = this;
  LineRenderer* lr = gameObject().GetComponent<LineRenderer>();
  if (!lr) lr = gameObject().AddComponent<LineRenderer>();
  lr->useWorldSpace = true;
  if (!lr->material) lr->material = Material::load("material/path_mat");
  lr_ = lr;
  path_.ClearCorners();
  // With recalculatePath off, Update starts no further redraws, so this gives the first line.
  Draw();
}

Vec3 NavmeshPathDraw::probe(const Vec3& p) const {
  // The height taken is the ground object's own position, not the hit point.
  RaycastHit hit;
  // A point at (10, 5, 20) over a ground object placed at height 0 becomes (10, 0, 20); with
  // nothing below, the point is returned unchanged.
  if (Physics::Raycast(p, {0, -1, 0}, hit, Physics::kInfinity, groundLayers))
    if (GameObject* g = hit.gameObject()) return {p.x, g->transform().position().y, p.z};
  return p;
}

void NavmeshPathDraw::Draw() {
  // An active destination is kept even if another stop is older. If no stop is open, the previous
  // destination stays.
  if (followOpenStop && (!destination || !destination->activeInHierarchy()))
    if (BusStop* stop = BusStop::firstOpen()) destination = &stop->gameObject();
  if (!destination) return;
  stopped_ = false;
  // No one sees the line: the probes and the path query wait until someone does.
  if (!linesDrawn()) {
    pending_ = true;
    return;
  }
  trace();
}

// The reference is to the member itself, so its corners change with the next trace.
const NavMeshPath& NavmeshPathDraw::path() {
  if (pending_ && destination) trace();
  return path_;
}

// Requires a destination. Both ends are brought to ground height before the query.
void NavmeshPathDraw::trace() {
  pending_ = false;
  const Vec3 end = probe(destination->transform().position());
  const Vec3 start = probe(transform().position());
  NavMesh::CalculatePath(start, end, NavMeshAreas::AllAreas, path_);
  if (LineRenderer* lr = lr_.get()) lr->SetPositions(path_.corners);
}

void NavmeshPathDraw::Stop() {
  stopped_ = true;
  // Also drops deferred work, so neither Update nor path brings a stopped line back.
  pending_ = false;
  if (LineRenderer* lr = lr_.get()) lr->setPositionCount(0);
}

void NavmeshPathDraw::Update() {
  if (!recalculatePath) {
    if (pending_ && !stopped_ && linesDrawn()) trace();  // drawing resumed
    return;
  }
  // The timer stands still while stopped and resumes from where it was.
  if (!stopped_) time_ += Time::deltaTime();
  if (time_ >= recalculationTime && !stopped_) {
    time_ = 0.f;
    Draw();
  }
}

void NavmeshPathDraw::describe(TypeBuilder<NavmeshPathDraw>& d) {
  d.field("destination", &NavmeshPathDraw::destination, "where the line leads");
  d.field("recalculatePath", &NavmeshPathDraw::recalculatePath, "recompute periodically");
  d.field("recalculationTime", &NavmeshPathDraw::recalculationTime, "seconds");
  d.field("groundLayers", &NavmeshPathDraw::groundLayers, "layer mask of the ground");
  d.field("followOpenStop", &NavmeshPathDraw::followOpenStop, "lead to the open bus stop");
  d.method("Draw", &NavmeshPathDraw::Draw);
  d.method("Stop", &NavmeshPathDraw::Stop);
}

}  // namespace cb
