#pragma once
// The mix, shared by the sound card and offline capture: voices (clips or
// synthesized sounds) with left and right gains already worked out from the
// listener, summed per bus, the music ducked while a voice-bus announcement
// plays, and a peak limiter so the sum never reaches full scale.
//
// Each voice keeps its own play cursor (and synth state) between snapshots
// and jumps to the source's position only when the two drift apart (a
// restart, a pause); gains glide over a block so nothing clicks.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"

namespace cb {

struct MixVoice {
  AudioClipRef clip;      ///< null for a synthesized voice
  SynthParams synth;      ///< used when kind is not None
  double position = 0;    ///< seconds, as the source's clock says
  float pitch = 1;
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
  float left = 1, right = 1;  ///< gains: volume, bus switch, distance and pan
};

using VoiceMap = std::unordered_map<uint64_t, MixVoice>;

class Mixer {
 public:
  explicit Mixer(int rate = 44100) : rate_(rate) {}

  float ceiling = 0.89f;       ///< the limiter's ceiling (-1 dBFS)
  float musicUnderVoice = 0.3f;  ///< music gain while an announcement plays

  void setRate(int rate) { rate_ = rate; }
  int rate() const { return rate_; }
  /// Replaces the voices (a snapshot of the scene).
  void setVoices(VoiceMap voices);
  /// Mixes `frames` interleaved stereo frames into `out` (-ceiling..ceiling).
  void render(float* out, int frames);
  void render(int16_t* out, int frames);
  /// The limiter's gain now (1: not limiting), and the music's duck gain.
  float limiterGain() const { return limit_; }
  float duckGain() const { return duck_; }

 private:
  struct State {
    double cursor = 0;  // seconds
    SynthState synth;
    float left = 0, right = 0;  // gains reached so far
    bool fresh = true;
  };
  int rate_;
  std::mutex lock_;
  VoiceMap voices_;
  std::unordered_map<uint64_t, State> states_;
  std::vector<float> mono_;
  std::vector<float> wide_;  // the 16-bit render's float mix (one caller at a time)
  float duck_ = 1.f;
  float limit_ = 1.f;
};

/// The enabled sources as the listener hears them now: one voice per playing
/// clip, synth and one-shot, with bus switches, distance and pan applied.
/// Sources out of earshot are left out.
VoiceMap collectVoices();

/// Gains (left, right) of a source at `pos` for the listener, before volume:
/// distance fade and pan, blended with 2D by `spatialBlend`.
struct PanGains {
  float left = 1, right = 1;
};
PanGains spatialGains(const Vec3& pos, float spatialBlend, float minDistance, float maxDistance);

}  // namespace cb
