/*
 * Helpers that change the bus model, the minimap canvas and the stop's sound; each does nothing
 * when its target is missing, and the caller keeps the glass colour between calls.
 */
#include "route/StopView.h"

#include "platform/minimap/MiniMap.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"

namespace cb {
namespace {
// The glass is tinted for the stop view (RGBA bytes 24, 24, 24, 200).
constexpr Color kDarkGlass{24 / 255.f, 24 / 255.f, 24 / 255.f, 200 / 255.f};
}  // namespace

GameObject* busBodyChild(const Ref<GameObject>& body, size_t i) {
  return body && i < body->childCount() ? body->child(i) : nullptr;
}

void tintBusGlass(const Ref<GameObject>& body, bool dark, Color& saved) {
  GameObject* glass = busBodyChild(body, 4);
  auto* mr = glass ? glass->GetComponent<MeshRenderer>() : nullptr;
  if (!mr) return;
  if (dark) {
    // Each dark call needs a restoring call before the next one: a second dark call in a row would
    // save the tint itself and lose the original colour.
    saved = mr->material().color;
    mr->material().color = kDarkGlass;
  } else {
    mr->material().color = saved;
  }
}

void showMinimapCanvas(const Ref<GameObject>& miniMap, bool on) {
  GameObject* canvas = miniMap && miniMap->childCount() > 1 ? miniMap->child(1) : nullptr;
  if (!canvas) return;
  if (auto* c = canvas->GetComponent<MiniMapCanvas>()) c->setEnabled(on);
  if (auto* c = canvas->GetComponent<Canvas>()) c->setEnabled(on);
}

void playStopClip(const Ref<AudioSource>& source, const std::vector<AudioClipRef>& clips, int index) {
  if (!source) return;
  // The chosen clip stays on the source, so a later call with index -1 plays it again.
  if (index >= 0 && index < static_cast<int>(clips.size())) source->clip = clips[index];
  source->Play();
}

}  // namespace cb
