/*
 * Opens and closes a panel in two halves: Enable and Disable start the change, and Invoke finishes
 * it in EnableThisObj or DisableThisObj after the panel's own AnimDuration. Sounds go through a
 * source found by object name and are skipped when there is no source, no clip or sound is off.
 */
#include "session/ScreenManager.h"

#include "session/UiAnmations.h"
#include "platform/audio/AudioClipCodec.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "session/GameManager.h"

namespace cb {

// Leaves audioManager unchanged when nothing is found, so a later call can try again.
void ScreenManager::findSoundManager() {
  if (GameObject* g = GameObject::Find("SoundManager"))
    if (auto* s = g->GetComponent<AudioSource>()) audioManager = Ref<AudioSource>(s);
}

void ScreenManager::play(const AudioClipRef& clip) {
  AudioSource* src = audioManager.get();
  if (src && clip && GameManager::Instance().isSound) src->PlayOneShot(clip);
}

// A panel without UiAnmations gets a delay of 0.
float ScreenManager::animDuration() const {
  auto* a = gameObject().GetComponent<UiAnmations>();
  return a ? a->AnimDuration : 0.f;
}

void ScreenManager::Start() {
  findSoundManager();
  play(PanelOpenSound);
}

void ScreenManager::Enable() {
  // A panel that starts out inactive can be asked to open before its Start has run, so the source
  // is looked up here too.
  if (!audioManager) findSoundManager();
  play(ClickSound);
  Invoke("EnableThisObj", animDuration());
}

void ScreenManager::EnableThisObj() {
  GameObject& panel = gameObject();
  panel.SetActive(true);
  for (size_t i = 0; i < panel.childCount(); ++i) {
    GameObject* c = panel.child(i);
    // Children that are switched off themselves stay hidden and get no entry movement.
    if (!c->activeSelf()) continue;
    if (auto* a = c->GetComponent<UiAnmations>()) a->EnableAnim();
  }
  play(PanelOpenSound);
}

void ScreenManager::Disable() {
  GameObject& panel = gameObject();
  // Until EnableThisObj has run the panel is still inactive, so a Disable in that time stops here
  // and schedules nothing.
  if (!panel.activeSelf()) return;
  for (size_t i = 0; i < panel.childCount(); ++i) {
    GameObject* c = panel.child(i);
    if (!c->activeSelf()) continue;
    if (auto* a = c->GetComponent<UiAnmations>()) a->DisableAnim();
  }
  // The delay comes from the panel, not its children, so their exit movements must fit within it.
  Invoke("DisableThisObj", animDuration());
}

void ScreenManager::DisableThisObj() { gameObject().SetActive(false); }

void ScreenManager::PlayButtonClickSound() {
  if (!audioManager) findSoundManager();
  play(ClickSound);
}

void ScreenManager::describe(TypeBuilder<ScreenManager>& d) {
  d.field("ClickSound", &ScreenManager::ClickSound, "sound name");
  d.field("PanelOpenSound", &ScreenManager::PanelOpenSound, "sound name");
  d.field("audioManager", &ScreenManager::audioManager, "AudioSource of \"SoundManager\"");
  d.method("Enable", &ScreenManager::Enable);
  d.method("Disable", &ScreenManager::Disable);
  // Invoke names the two halves by string, so these names must match those in Enable and Disable.
  d.method("EnableThisObj", &ScreenManager::EnableThisObj);
  d.method("DisableThisObj", &ScreenManager::DisableThisObj);
  d.method("PlayButtonClickSound", &ScreenManager::PlayButtonClickSound);
}

}  // namespace cb
