#pragma once
// The desktop's mixer: every frame it takes a snapshot of what each audio
// source is playing (the sources' own clocks stay the truth, as headless) and
// the SDL audio callback mixes those voices into the device. A voice keeps its
// own play cursor between snapshots and jumps to the source's position only
// when the two drift apart (a restart, a pause).
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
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
  /// Name of the SDL audio driver in use ("pulseaudio", "alsa", "dummy").
  const char* driver() const;

  void afterUpdate() override;

  struct Voice {
    AudioClipRef clip;
    double position = 0;  ///< seconds, as the source's clock says
    float gain = 1;       ///< volume times the listener's volume
    float pitch = 1;
    bool loop = false;
  };
  /// Mixes `frames` stereo frames of the current voices into `out` (the
  /// callback's work; public for tests).
  void mix(int16_t* out, int frames);
  /// Replaces the voices (what afterUpdate does from the scene).
  void setVoices(std::unordered_map<uint64_t, Voice> voices);
  int sampleRate() const { return rate_; }

 private:
  static void callback(void* self, uint8_t* stream, int len);
  unsigned device_ = 0;
  int rate_ = 44100;
  std::mutex lock_;
  std::unordered_map<uint64_t, Voice> voices_;
  std::unordered_map<uint64_t, double> cursors_;  // seconds, the mixer's own
  std::vector<float> accum_;
};

}  // namespace cb
