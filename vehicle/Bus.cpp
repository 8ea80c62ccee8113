/*
 * Applies numbered choices to the parts of a bus model: each number picks an entry from a list on
 * the component, and the entry is put on a child mesh, an audio source or a set of objects. The
 * choices live in the shared GameManager; SetBusProperties applies them all at once, while the
 * single setters take a number directly, so a choice can be shown without being stored. A number
 * outside its list is logged and nothing is picked.
 */
#include "vehicle/Bus.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioClipCodec.h"
#include "platform/core/Describe.h"
#include "platform/core/SceneManager.h"
#include "platform/render/MaterialCodec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/Scenes.h"

namespace cb {
namespace {

// Bus numbers run from 0 to 2; with any other number SetBusProperties and CameraSwitch do nothing.
bool knownBus() {
  const int n = GameManager::Instance().bus.number;
  return n >= 0 && n <= 2;
}

/// Item `i` of a list; the saved numbers index the lists unchecked, so a
/// number the model has no item for is logged and skipped rather than crashing.
template <class T>
const T* item(const std::vector<T>& list, int i, const char* what) {
  // The result points into the list itself, so it must not be kept across a change to that list.
  if (i >= 0 && i < static_cast<int>(list.size())) return &list[i];
  spdlog::warn("bus: no {} item {} (the model has {})", what, i, list.size());
  return nullptr;
}

MeshRenderer* rendererOfChild(GameObject& g, size_t i) {
  GameObject* c = g.child(i);
  return c ? c->GetComponent<MeshRenderer>() : nullptr;
}

/// Puts `m` in the renderer's first material slot (the one for the whole mesh).
void setFirstMaterial(MeshRenderer& mr, const MaterialRef& m) {
  if (mr.materials.empty()) mr.materials.push_back(m);
  else mr.materials[0] = m;
}

}  // namespace

// Puts the saved selection where knownBus and SetColor read it; without a saved value bus 0 is
// selected.
void Bus::Awake() { GameManager::Instance().bus.number = Prefs::GetInt("SelectedBus", 0); }

// Awake loads just the bus number; the colour, horn and other choices are taken as GameManager
// holds them at the time of this call.
void Bus::SetBusProperties() {
  if (!knownBus()) return;
  const BusProperties& b = GameManager::Instance().bus;
  SetColor(b.color);
  SetHorn(b.horn);
  SetSteering(b.steering);
  SetSticker(b.sticker);
  SetTyres(b.tyre);
}

void Bus::SetColor(int c) {
  if (MeshRenderer* body = rendererOfChild(gameObject(), 0))
    if (const cb::Color* col = item(Color, c, "colour")) body->material().color = *col;
  // Bus 1's door keeps the saved colour while the garage previews others.
  if (GameManager::Instance().bus.number == 1)
    if (GameObject* door = GameObject::FindWithTag("BusDoorColor"))
      if (auto* mr = door->GetComponent<MeshRenderer>())
        if (const cb::Color* col = item(Color, GameManager::Instance().bus.color, "colour"))
          mr->material().color = *col;
}

void Bus::SetSticker(int s) {
  if (MeshRenderer* mr = rendererOfChild(gameObject(), 1))
    if (const MaterialRef* m = item(Stickers, s, "sticker")) setFirstMaterial(*mr, *m);
}

void Bus::SetTyres(int t) {
  // Tyre materials change in the menu scene alone; elsewhere the call returns before the list is
  // even checked.
  if (SceneManager::GetActiveSceneName() != scenes::Menu) return;
  GameObject* tyres = gameObject().child(2);
  const MaterialRef* m = item(Tyre, t, "tyre");
  if (!tyres || !m) return;
  for (size_t i = 0; i < tyres->childCount(); ++i)
    if (auto* mr = tyres->child(i)->GetComponent<MeshRenderer>()) setFirstMaterial(*mr, *m);
}

void Bus::SetSteering(int s) {
  // Every model is hidden before one is shown, so the previous wheel never stays visible beside
  // the new one. If the number has no model, all of them stay hidden.
  for (auto& r : Steering)
    if (GameObject* g = r.get()) g->SetActive(false);
  if (const Ref<GameObject>* g = item(Steering, s, "steering wheel"))
    if (GameObject* o = g->get()) o->SetActive(true);
}

void Bus::SetHorn(int h) {
  if (!horn) return;
  if (const AudioClipRef* c = item(Horn, h, "horn")) horn->clip = *c;
}

// Selects the clip first, so that Play uses horn h. A horn that is still playing is not started
// again, and with sound off the clip is selected but not played.
void Bus::playHorn(int h) {
  SetHorn(h);
  if (GameManager::Instance().isSound && horn && !horn->isPlaying()) horn->Play();
}

void Bus::HornPlay() { playHorn(GameManager::Instance().bus.horn); }

void Bus::CheckHornSound(int h) { playHorn(h); }

void Bus::HornStop() {
  if (horn) horn->Stop();
}

void Bus::CameraSwitch() {
  // The lambdas below index 0 to 2 without a check of their own, so three entries are required
  // here.
  if (!knownBus() || cameras_.size() < 3) return;
  auto active = [&](int i) { return cameras_[i] && cameras_[i]->activeSelf(); };
  auto swap = [&](int off, int on) {
    cameras_[off]->SetActive(false);
    if (cameras_[on]) cameras_[on]->SetActive(true);
  };
  // The else chain matters: swap(0, 1) makes camera 1 active, so separate ifs would run on through
  // 2 and back to 0 in a single call.
  if (active(0)) swap(0, 1);
  else if (active(1)) swap(1, 2);
  else if (active(2)) swap(2, 0);
}

void Bus::describe(TypeBuilder<Bus>& d) {
  d.field("Color", &Bus::Color, "body colours by colour number");
  d.field("Stickers", &Bus::Stickers, "sticker materials by number");
  d.field("Tyre", &Bus::Tyre, "tyre materials by number");
  d.field("Steering", &Bus::Steering, "steering-wheel models by number");
  d.field("Horn", &Bus::Horn, "horn sounds by number");
  d.field("horn", &Bus::horn, "audio source of the horn");
  d.field("cameras_", &Bus::cameras_, "the three bus cameras");
  d.field("steering", &Bus::steering, "the bus's steering wheel object");
  d.method("SetBusProperties", &Bus::SetBusProperties);
  d.method("SetColor", &Bus::SetColor);
  d.method("SetSticker", &Bus::SetSticker);
  d.method("SetTyres", &Bus::SetTyres);
  d.method("SetSteering", &Bus::SetSteering);
  d.method("SetHorn", &Bus::SetHorn);
  d.method("CheckHornSound", &Bus::CheckHornSound);
  d.method("HornPlay", &Bus::HornPlay);
  d.method("HornStop", &Bus::HornStop);
  d.method("CameraSwitch", &Bus::CameraSwitch);
}

}  // namespace cb
