#include "parking/CameraMirrorOn.h"

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace cb {
namespace {
bool isHurdle(Collider* c) {
  for (GameObject* g = c ? &c->gameObject() : nullptr; g; g = g->parent())
    if (g->tag == "parkingHurdles") return true;
  return false;
}
}  // namespace

void CameraMirrorOn::OnTriggerEnter(Collider* other) {
  if (!isHurdle(other)) return;
  if (GameObject* cam = mirror.get()) {
    cam->SetActive(true);
    if (gameObject().childCount() > 0) {
      const Transform& mount = gameObject().child(0)->transform();
      cam->transform().setPosition(mount.position());
      cam->transform().setRotation(mount.rotation());
    }
  }
  if (mirrorView) mirrorView->SetActive(true);
}

void CameraMirrorOn::OnTriggerExit(Collider* other) {
  if (!isHurdle(other)) return;
  if (mirror) mirror->SetActive(false);
  if (mirrorView) mirrorView->SetActive(false);
}

void CameraMirrorOn::describe(TypeBuilder<CameraMirrorOn>& d) {
  d.field("mirrorView", &CameraMirrorOn::mirrorView, "proximity picture");
  d.field("mirror", &CameraMirrorOn::mirror, "proximity camera");
}

}  // namespace cb
