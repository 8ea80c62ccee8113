/*
 * Trigger callbacks keep near_ as the list of distinct hurdle objects inside, and whether it is
 * empty decides if the picture and camera are on. Entering adds and shows; leaving and LateUpdate
 * prune and hide; LateUpdate also moves the camera again while an entry remains.
 */
#include "parking/CameraMirrorOn.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace cb {
namespace {
// The tag may sit on the collider's object or on an ancestor; a null collider gives false.
bool isHurdle(Collider* c) {
  for (GameObject* g = c ? &c->gameObject() : nullptr; g; g = g->parent())
    if (g->tag == "parkingHurdles") return true;
  return false;
}
}  // namespace

void CameraMirrorOn::OnTriggerEnter(Collider* other) {
  if (!isHurdle(other)) return;
  GameObject* g = &other->gameObject();
  // The entry is the collider's own object, not the tagged ancestor, so one hurdle with colliders
  // on two child objects makes two entries.
  if (std::none_of(near_.begin(), near_.end(), [&](const Ref<GameObject>& r) { return r.get() == g; }))
    near_.emplace_back(g);
  show(true);
}

void CameraMirrorOn::OnTriggerExit(Collider* other) {
  if (!isHurdle(other)) return;
  GameObject* g = &other->gameObject();
  std::erase_if(near_, [&](const Ref<GameObject>& r) { return r.get() == g; });
  forgetGone();
  if (near_.empty()) show(false);
}

void CameraMirrorOn::LateUpdate() {
  if (near_.empty()) return;
  // A hurdle switched off or removed while inside never reports leaving.
  forgetGone();
  if (near_.empty()) return show(false);
  place();
}

void CameraMirrorOn::OnDisable() {
  near_.clear();
  show(false);
}

void CameraMirrorOn::forgetGone() {
  std::erase_if(near_, [](const Ref<GameObject>& r) { return !r || !r->activeInHierarchy(); });
}

void CameraMirrorOn::place() {
  GameObject* cam = mirror.get();
  if (!cam || gameObject().childCount() == 0) return;
  const Transform& mount = gameObject().child(0)->transform();
  cam->transform().setPosition(mount.position());
  cam->transform().setRotation(mount.rotation());
}

void CameraMirrorOn::show(bool on) {
  if (mirror) mirror->SetActive(on);
  // Placed before the picture turns on, so it does not open on the camera's old position.
  if (on) place();
  if (mirrorView) mirrorView->SetActive(on);
}

void CameraMirrorOn::describe(TypeBuilder<CameraMirrorOn>& d) {
  d.field("mirrorView", &CameraMirrorOn::mirrorView, "proximity picture");
  d.field("mirror", &CameraMirrorOn::mirror, "proximity camera");
}

}  // namespace cb
