#pragma once
// The desktop's sound card: every frame it takes a snapshot of what each
// audio source is playing (the sources' own clocks stay the truth, as
// headless) and the SDL audio callback renders the mix into the device.
#include <cstdint>

#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"

namespace cb {

class SdlAudio : public System {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;

  /// Opens the default output device; when none opens, SDL's silent "dummy"
  /// driver (so a machine without sound still runs the same code). False only
  /// when not even that works.
  bool open();
  bool isOpen() const { return device_ != 0; }
  /// Name of the SDL audio driver in use ("pulseaudio", "alsa", "disk", "dummy").
  const char* driver() const;

  void afterUpdate() override;
  Mixer& mixer() { return mixer_; }

 private:
  static void callback(void* self, uint8_t* stream, int len);
  unsigned device_ = 0;
  Mixer mixer_;
};

}  // namespace cb
