/*
 * Sets the listener volume by polling each frame, and flips a music object when its toggle is
 * called.
 */
#include "vehicle/AudioHelpers.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "session/SavedKeys.h"

namespace cb {

void audio_controller::Update() {
  // A missing key reads 0, which means sound on.
  const bool silent = Time::timeScale() == 0.f || Prefs::GetInt(keys::Sound, 0) != 0;
  AudioListener::volume = silent ? 0.f : 1.f;
}

void audio_controller::describe(TypeBuilder<audio_controller>&) {}

void musicScript::musicOnOff() {
  // The flag holds the next action, so it is applied before it flips: true hides the music and
  // becomes false.
  if (GameObject* m = music.get()) m->SetActive(!isOffMusic);
  isOffMusic = !isOffMusic;
}

void musicScript::describe(TypeBuilder<musicScript>& d) {
  d.field("music", &musicScript::music, "the music player");
  d.field("isOffMusic", &musicScript::isOffMusic, "the next toggle switches the music off");
  d.method("musicOnOff", &musicScript::musicOnOff);
}

}  // namespace cb
