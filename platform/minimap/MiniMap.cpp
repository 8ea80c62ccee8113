/*
 * Steers an overhead camera after a target and builds the discs that mark objects on the map. Each
 * LateUpdate() first matches the camera to drawn() and viewSize, then places this object above the
 * target, looking down.
 */
#include "platform/minimap/MiniMap.h"

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace cb {

Camera* MiniMap::camera() const { return gameObject().GetComponent<Camera>(); }

bool MiniMap::drawn() const {
  MiniMapCanvas* canvas = gameObject().GetComponentInChildren<MiniMapCanvas>(true);
  // Without a canvas child the map is always drawn while it is active.
  return isActiveAndEnabled() && (!canvas || canvas->isActiveAndEnabled());
}

void MiniMap::syncCamera(bool on) {
  if (Camera* cam = camera()) {
    // Calls setEnabled() just on a change; the projection settings below are rewritten every time,
    // so an edited viewSize takes effect at the next update.
    if (cam->enabled() != on) cam->setEnabled(on);
    cam->orthographic = true;
    cam->orthographicSize = viewSize;
  }
}

void MiniMap::LateUpdate() {
  syncCamera(drawn());
  GameObject* t = target.get();
  // Without a target the map stays at its last pose, with its camera already synced.
  if (!t) return;
  const Vec3 p = t->transform().position();
  transform().setPosition({p.x, p.y + height, p.z});
  // Looking straight down; the yaw keeps the target's heading at the top.
  const float yaw = rotateWithTarget ? t->transform().eulerAngles().y : 0.f;
  transform().setRotation(quatFromEuler({90.f, yaw, 0.f}));
}

// Reads color and size once; later changes do not reach the disc.
void MiniMapMarker::Start() {
  GameObject* disc = GameObject::Create("MiniMapMarkerDisc", &gameObject());
  disc->layer = MiniMap::kMarkerLayer;
  // For an upright, unscaled object level with the target, the disc sits 90 below a camera at the
  // default height of 120.
  disc->transform().setLocalPosition({0, 30.f, 0});
  disc->transform().setLocalScale({size, 0.2f, size});
  auto* r = disc->AddComponent<MeshRenderer>();
  r->mesh = "cylinder";
  r->castShadows = false;
  r->material().color = color;
  r->material().unlit = true;
}

void MiniMap::describe(TypeBuilder<MiniMap>& d) {
  d.field("target", &MiniMap::target, "followed object");
  d.field("height", &MiniMap::height, "metres above the target");
  d.field("rotateWithTarget", &MiniMap::rotateWithTarget, "heading points up");
  d.field("viewSize", &MiniMap::viewSize, "half the shown height, metres");
}

void MiniMapCanvas::describe(TypeBuilder<MiniMapCanvas>&) {}

void MiniMapMarker::describe(TypeBuilder<MiniMapMarker>& d) {
  d.field("color", &MiniMapMarker::color, "the marker's colour on the map");
  d.field("size", &MiniMapMarker::size, "disc diameter, metres");
}

}  // namespace cb
