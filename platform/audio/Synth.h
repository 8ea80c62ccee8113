#pragma once
// Sounds made while they play, for what a clip cannot follow: an engine whose
// pitch tracks its revs sample by sample, and a filtered noise bed.
//
// Engine: a four-stroke engine fires cylinders / 2 times per turn of the
// crankshaft, so its note is `firingHz` = revs / 60 × cylinders / 2. The wave
// is a sum of harmonics of that note with a roll-off that opens up with the
// load (throttle), plus combustion noise pulsed at the firing rate and a weak
// half-order rumble (cylinder-to-cylinder unevenness). Every component is tied
// to the firing note, so the whole spectrum moves with the revs.
#include <cstdint>

namespace cb {

enum class SynthKind { None = 0, Engine = 1, Noise = 2 };

struct SynthParams {
  SynthKind kind = SynthKind::None;
  float firingHz = 30.f;    ///< Engine: firing frequency, Hz
  float load = 0.f;         ///< Engine: 0 coasting .. 1 full throttle (brighter, rougher)
  float roughness = 0.2f;   ///< Engine: share of combustion noise and half-order rumble, 0..1
  int harmonics = 12;       ///< Engine: harmonics summed
  float lowpassHz = 800.f;  ///< Noise: one-pole low-pass corner
  float highpassHz = 80.f;  ///< Noise: one-pole high-pass corner
  uint32_t seed = 1;        ///< noise seed, so two sources differ and a run repeats
};

/// Running state of one synthesized voice (phases, filters, noise).
class SynthState {
 public:
  /// Fills `mono` with `frames` samples (about -1..1) at `rate`. Parameters
  /// glide from the last call's to `p` over the block, so a new snapshot
  /// never clicks.
  void render(const SynthParams& p, float* mono, int frames, int rate);

 private:
  float noise();
  bool started_ = false;
  SynthParams last_;
  double phase_ = 0;     // cycles of the firing note, wraps at 2 (keeps the half order)
  uint32_t rng_ = 0;
  float lp_ = 0, hpIn_ = 0, hpOut_ = 0;  // noise filters
  float rumble_ = 0;
};

}  // namespace cb
