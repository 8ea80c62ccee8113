#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace cb {
namespace {
constexpr double kTau = 6.283185307179586;
}

float SynthState::noise() {
  // xorshift32: cheap, and the same seed gives the same hiss.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_) / 2147483648.f - 1.f;
}

void SynthState::render(const SynthParams& p, float* mono, int frames, int rate) {
  if (!started_) {
    started_ = true;
    last_ = p;
    rng_ = p.seed ? p.seed * 2654435761u : 1u;
  }
  const float fs = static_cast<float>(rate);
  const float inv = frames > 0 ? 1.f / frames : 0.f;
  if (p.kind == SynthKind::Noise) {
    const float a = 1.f - std::exp(-kTau * p.lowpassHz / fs);
    const float h = std::exp(-kTau * p.highpassHz / fs);
    for (int i = 0; i < frames; ++i) {
      lp_ += a * (noise() - lp_);
      hpOut_ = h * (hpOut_ + lp_ - hpIn_);
      hpIn_ = lp_;
      mono[i] = hpOut_ * 2.5f;
    }
    last_ = p;
    return;
  }
  if (p.kind != SynthKind::Engine) {
    std::fill(mono, mono + frames, 0.f);
    return;
  }
  const int n = std::clamp(p.harmonics, 1, 32);
  // Harmonic weights for this block (revs and load change slowly against it).
  float amps[32];
  float norm = 0.f;
  {
    const float rolloff = 1.5f - 0.7f * std::clamp(p.load, 0.f, 1.f);  // full throttle: brighter
    for (int k = 1; k <= n; ++k) {
      // Harmonics far above what a diesel radiates fade out (no buzz at high revs).
      const float hz = p.firingHz * k;
      const float air = hz < 1800.f ? 1.f : std::max(0.f, 1.f - (hz - 1800.f) / 1800.f);
      amps[k - 1] = std::pow(static_cast<float>(k), -rolloff) * air;
      norm += amps[k - 1];
    }
    norm = norm > 0 ? 1.f / std::sqrt(norm) : 0.f;
  }
  for (int i = 0; i < frames; ++i) {
    const float t = (i + 1) * inv;
    const float f = last_.firingHz + (p.firingHz - last_.firingHz) * t;
    const float load = std::clamp(last_.load + (p.load - last_.load) * t, 0.f, 1.f);
    const float rough = std::clamp(last_.roughness + (p.roughness - last_.roughness) * t, 0.f, 1.f);
    phase_ += std::max(0.f, f) / fs;
    if (phase_ >= 2.0) phase_ -= 2.0;
    // Harmonics k = 1..n by the sine recurrence: one sin/cos a sample.
    const double th = kTau * phase_;
    const double c2 = 2.0 * std::cos(th);
    double s1 = std::sin(th), s0 = 0.0;
    float sum = 0.f;
    for (int k = 0; k < n; ++k) {
      sum += amps[k] * static_cast<float>(s1);
      const double s2 = c2 * s1 - s0;
      s0 = s1;
      s1 = s2;
    }
    float v = sum * norm;
    // Combustion: noise bursts at each firing, stronger under load, low-passed
    // to a few times the firing note.
    const double frac = phase_ - std::floor(phase_);
    const float burst = std::exp(-6.f * static_cast<float>(frac));
    const float a = 1.f - std::exp(-kTau * std::min(6000.f, 10.f * f + 200.f) / fs);
    lp_ += a * (noise() - lp_);
    v += lp_ * burst * rough * (0.35f + 0.65f * load) * 1.2f;
    // Half-order rumble: one bank of cylinders a little stronger than the other.
    rumble_ = static_cast<float>(std::sin(kTau * phase_ * 0.5));
    v += rumble_ * 0.05f * rough;
    mono[i] = v * 0.8f;
  }
  last_ = p;
}

}  // namespace cb
