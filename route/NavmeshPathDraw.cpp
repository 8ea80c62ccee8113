#include "route/NavmeshPathDraw.h"

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "route/BusStop.h"

namespace cb {

void NavmeshPathDraw::Awake() {
  Instance = this;
  LineRenderer* lr = gameObject().GetComponent<LineRenderer>();
  if (!lr) lr = gameObject().AddComponent<LineRenderer>();
  lr->useWorldSpace = true;
  if (!lr->material) lr->material = Material::load("material/path_mat");
  lr_ = lr;
  path_.ClearCorners();
  Draw();
}

Vec3 NavmeshPathDraw::probe(const Vec3& p) const {
  // The height taken is the ground object's own position, not the hit point.
  RaycastHit hit;
  if (Physics::Raycast(p, {0, -1, 0}, hit, Physics::kInfinity, groundLayers))
    if (GameObject* g = hit.gameObject()) return {p.x, g->transform().position().y, p.z};
  return p;
}

void NavmeshPathDraw::Draw() {
  if (followOpenStop && (!destination || !destination->activeInHierarchy()))
    if (BusStop* stop = BusStop::firstOpen()) destination = &stop->gameObject();
  if (!destination) return;
  stopped_ = false;
  const Vec3 end = probe(destination->transform().position());
  const Vec3 start = probe(transform().position());
  NavMesh::CalculatePath(start, end, NavMeshAreas::AllAreas, path_);
  if (LineRenderer* lr = lr_.get()) lr->SetPositions(path_.corners);
}

void NavmeshPathDraw::Stop() {
  stopped_ = true;
  if (LineRenderer* lr = lr_.get()) lr->setPositionCount(0);
}

void NavmeshPathDraw::Update() {
  if (!recalculatePath) return;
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
