/*
 * Adds AudioSource to the registry by name, and resets the listener's volume and pause, which are
 * program-wide statics.
 */
#include "platform/audio/Register.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"

#include "platform/audio/AudioSource.h"

namespace cb {

void registerAudioTypes(TypeRegistry& r) { r.add<AudioSource>("AudioSource"); }

void resetAudioState() {
  AudioListener::volume = 1.f;
  AudioListener::pause = false;
}

}  // namespace cb
