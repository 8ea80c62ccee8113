#include "platform/minimap/MiniMap.h"

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/core/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/GUI.h"

namespace cb {

Camera* MiniMap::camera() const { return gameObject().GetComponent<Camera>(); }

bool MiniMap::drawn() const {
  MiniMapCanvas* canvas = gameObject().GetComponentInChildren<MiniMapCanvas>(true);
  // Without a canvas child the map is always drawn while it is active.
  return isActiveAndEnabled() && (!canvas || canvas->isActiveAndEnabled());
}

void MiniMap::syncCamera(bool on) {
  if (Camera* cam = camera()) {
    if (cam->enabled() != on) cam->setEnabled(on);
    cam->orthographic = true;
    cam->orthographicSize = viewSize;
  }
}

void MiniMap::LateUpdate() {
  syncCamera(drawn());
  GameObject* t = target.get();
  if (!t) return;
  const Vec3 p = t->transform().position();
  transform().setPosition({p.x, p.y + height, p.z});
  // Looking straight down; the yaw keeps the target's heading at the top.
  const float yaw = rotateWithTarget ? t->transform().eulerAngles().y : 0.f;
  transform().setRotation(quatFromEuler({90.f, yaw, 0.f}));
}

Rect MiniMap::screenRect() const {
  const Camera* cam = camera();
  if (!cam) return {0, 0, 0, 0};
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  const Vec4 r = cam->rect;  // x, y, width, height in 0..1 from the bottom-left
  return {r.x * W, (1.f - r.y - r.w) * H, r.z * W, r.w * H};
}

void MiniMap::OnGUI() {
  if (!drawn() || frameWidth <= 0) return;
  const Rect r = screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  // Four bars just outside the viewport, so none of the map is covered.
  const float w = frameWidth * static_cast<float>(Screen::height) / 720.f;
  GUIStyle s;
  s.background = frameColor;
  GUI::Label({r.x - w, r.y - w, r.width + 2 * w, w}, "", s);
  GUI::Label({r.x - w, r.yMax(), r.width + 2 * w, w}, "", s);
  GUI::Label({r.x - w, r.y, w, r.height}, "", s);
  GUI::Label({r.xMax(), r.y, w, r.height}, "", s);
}

void MiniMapMarker::Start() {
  GameObject* disc = GameObject::Create("MiniMapMarkerDisc", &gameObject());
  disc->layer = MiniMap::kMarkerLayer;
  disc->transform().localPosition = {0, 30.f, 0};
  disc->transform().localScale = {size, 0.2f, size};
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
  d.field("frameColor", &MiniMap::frameColor, "the frame round the map, RGBA 0..1");
  d.field("frameWidth", &MiniMap::frameWidth, "pixels at a 720-pixel-high screen; 0 no frame");
}

void MiniMapCanvas::describe(TypeBuilder<MiniMapCanvas>&) {}

void MiniMapMarker::describe(TypeBuilder<MiniMapMarker>& d) {
  d.field("color", &MiniMapMarker::color, "the marker's colour on the map");
  d.field("size", &MiniMapMarker::size, "disc diameter, metres");
}

}  // namespace cb
