/*
 * Turns the enabled sources into a snapshot of voices and mixes it into limited stereo blocks.
 * collectVoices works out gains and pitch from the listener's statics; setVoices swaps the
 * snapshot in and matches it by play id to the cursor, synth state and gains kept from earlier
 * blocks; render advances those. A lock lets one thread replace the snapshot while another
 * renders. Duck and limiter gains also carry over, so consecutive render calls continue one
 * stream.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace cb {
namespace {
// How far the mixer's cursor may drift from the source's clock before it jumps.
constexpr double kResync = 0.15;
// Seconds for the duck to close and to open again; the limiter's release.
constexpr float kSpeedOfSound = 343.f;  // units (metres) per second
constexpr float kDuckAttack = 0.12f, kDuckRelease = 0.6f, kLimiterRelease = 0.25f;
}  // namespace

PanGains spatialGains(const Vec3& pos, float blend, float minDistance, float maxDistance) {
  blend = std::clamp(blend, 0.f, 1.f);
  if (blend <= 0.f) return {};
  const Vec3 to = pos - AudioListener::position;
  const float d = glm::length(to);
  const float minD = std::max(0.01f, minDistance);
  const float maxD = std::max(minD + 0.01f, maxDistance);
  // Inverse distance beyond minDistance, faded out over the last third to maxDistance.
  float g = d <= minD ? 1.f : minD / d;
  // With distances 4 and 120 the fade starts at about 81.3 units. At 100.7 it is half done, so the
  // gain is 4 / 100.7 × 0.5, about 0.02.
  const float fadeFrom = minD + (maxD - minD) * (2.f / 3.f);
  if (d > fadeFrom) g *= std::clamp(1.f - (d - fadeFrom) / (maxD - fadeFrom), 0.f, 1.f);
  float pan = 0.f;
  if (d > 1e-3f) {
    const Vec3 right = AudioListener::rotation * vec::right;
    // Close sources pan less (they surround the head).
    pan = glm::dot(to / d, right) * 0.85f * std::clamp(d / minD, 0.f, 1.f);
  }
  // Maps pan -1..1 to an angle of 0..90 degrees. Centre gives 1 on both sides; at the largest pan,
  // 0.85, the near side is capped at 1 and the far side falls to about 0.17, so panning only takes
  // level away.
  const float th = (pan + 1.f) * 0.7853982f;
  const float l = std::min(1.f, 1.41421356f * std::cos(th)), r = std::min(1.f, 1.41421356f * std::sin(th));
  const float spatialL = g * l, spatialR = g * r;
  return {1.f + (spatialL - 1.f) * blend, 1.f + (spatialR - 1.f) * blend};
}

// Pitch factor of a source moving at `vel` for the moving listener.
static float dopplerFactor(const Vec3& pos, const Vec3& vel, float level) {
  if (level <= 0.f) return 1.f;
  const Vec3 to = AudioListener::position - pos;
  const float d = glm::length(to);
  if (d < 1e-3f) return 1.f;
  const Vec3 u = to / d;
  const float towardSource = glm::dot(AudioListener::velocity, -u), towardListener = glm::dot(vel, u);
  // Both speeds are measured along the line between source and listener, positive when closing. A
  // source approaching a still listener at 34.3 units/s gives 343 / 308.7, about 1.11. The floor
  // of 1 keeps the divisor positive for sources near or above the speed of sound.
  const float f = (kSpeedOfSound + towardSource) / std::max(1.f, kSpeedOfSound - towardListener);
  return 1.f + (std::clamp(f, 0.7f, 1.4f) - 1.f) * std::clamp(level, 0.f, 1.f);
}

VoiceMap collectVoices() {
  VoiceMap voices;
  if (AudioListener::follow) {
    // The listener's velocity, once per frame (two mixes may ask in one frame).
    static int64_t lastFrame = -1;
    static Vec3 lastPos{0, 0, 0};
    AudioListener::follow(AudioListener::position, AudioListener::rotation);
    // A second call in the same frame would see no move and overwrite the velocity with zero.
    if (Time::frameCount() != lastFrame) {
      const float dt = Time::unscaledDeltaTime();
      const Vec3 v = lastFrame >= 0 && dt > 0.f ? (AudioListener::position - lastPos) / dt : Vec3(0);
      AudioListener::velocity = glm::length(v) > 80.f ? Vec3(0) : v;  // a camera switch is not motion
      lastPos = AudioListener::position;
      lastFrame = Time::frameCount();
    }
  }
  const float effects = std::clamp(AudioListener::volume, 0.f, 1.f) * std::clamp(AudioListener::effectsVolume, 0.f, 1.f);
  const float music = std::clamp(AudioListener::musicVolume, 0.f, 1.f);
  for (AudioSource* s : AudioSource::live()) {
    if (!s->isActiveAndEnabled() || !s->gameObject().activeInHierarchy()) continue;
    if (AudioListener::pause && !s->ignoreListenerPause) continue;
    const float busGain = s->bus == AudioBus::Music ? music : effects;
    const float base = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * busGain;
    const PanGains pg = spatialGains(s->transform().position(), s->spatialBlend, s->minDistance, s->maxDistance);
    const bool audible = base > 0.f && (pg.left > 1e-4f || pg.right > 1e-4f);
    const float doppler = s->spatialBlend > 0.f
                              ? dopplerFactor(s->transform().position(), s->velocity(), s->dopplerLevel * s->spatialBlend)
                              : 1.f;
    auto add = [&](uint64_t id, MixVoice v, float gain) {
      v.bus = s->bus;
      v.pitch = s->pitch;
      v.left = pg.left * gain;
      v.right = pg.right * gain;
      voices[id] = std::move(v);
    };
    // A voice left out here also loses its mixer state in setVoices, so it starts afresh at the
    // source's clock when audible again. A silent announcement therefore does not duck the music.
    if (!audible) continue;
    if (s->clipPlaying()) {
      MixVoice v;
      if (s->clip) {
        v.clip = s->clip;
      } else {
        v.synth = s->synth;
        // Doppler goes to the synth alone here: a clip read faster than its source's clock would
        // drift past kResync and be jumped back.
        v.synth.firingHz *= doppler;
      }
      if (v.clip || v.synth.kind != SynthKind::None) {
        v.position = s->time();
        v.loop = s->loop;
        add(s->playId(), std::move(v), base);
      }
    }
    for (auto& o : s->oneShots()) {
      MixVoice v;
      v.clip = o.clip;
      v.position = o.position;
      add(o.id, std::move(v), base * o.volume);
      voices[o.id].pitch *= doppler;  // short: the source's clock and the mix part little
    }
  }
  return voices;
}

void Mixer::setVoices(VoiceMap voices) {
  std::lock_guard g(lock_);
  voices_ = std::move(voices);
  std::erase_if(states_, [&](auto& kv) { return !voices_.count(kv.first); });
  for (auto& [id, v] : voices_) {
    auto [it, fresh] = states_.try_emplace(id);
    State& st = it->second;
    if (fresh) st.cursor = v.position;
    else if (v.clip && std::abs(st.cursor - v.position) > kResync) st.cursor = v.position;
  }
}

void Mixer::render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
  if (frames <= 0) return;
  std::lock_guard g(lock_);
  const float fs = static_cast<float>(rate_);
  bool voiceOn = false;
  for (auto& [id, v] : voices_) voiceOn |= v.bus == AudioBus::Voice;
  // The duck moves over the block towards its target, the same for every music voice.
  const float duckTarget = voiceOn ? musicUnderVoice : 1.f;
  // The times are for a sweep of a full 1.0. A block of 1024 frames at 44100 Hz lasts 0.023 s and
  // moves the duck by about 0.19 when closing, so going from 1 to 0.3 takes four blocks.
  const float duckRate = frames / fs / (duckTarget < duck_ ? kDuckAttack : kDuckRelease);
  const float duckFrom = duck_;
  duck_ = duckTarget < duck_ ? std::max(duckTarget, duck_ - duckRate) : std::min(duckTarget, duck_ + duckRate);
  mono_.resize(static_cast<size_t>(frames));
  for (auto& [id, v] : voices_) {
    State& st = states_[id];
    const bool music = v.bus == AudioBus::Music;
    const float toL = v.left * (music ? duck_ : 1.f), toR = v.right * (music ? duck_ : 1.f);
    // A new voice starts at its target gains, since gliding up from zero would soften its onset.
    // Music starts from the duck as it was before this block, so it moves with the other music.
    if (st.fresh) {
      st.left = v.left * (music ? duckFrom : 1.f);
      st.right = v.right * (music ? duckFrom : 1.f);
      st.fresh = false;
    }
    int n = frames;
    if (v.synth.kind != SynthKind::None && !v.clip) {
      st.synth.render(v.synth, mono_.data(), frames, rate_);
    } else if (v.clip) {
      const AudioClip& c = *v.clip;
      const size_t clipFrames = c.channels > 0 ? c.samples.size() / c.channels : 0;
      if (clipFrames == 0 || c.sampleRate <= 0) continue;
      // Seconds of clip per output frame, which also covers rate conversion: a 22050 Hz clip at
      // 44100 Hz output and pitch 1 advances half a sample per frame.
      const double step = static_cast<double>(v.pitch) / rate_;
      const double len = static_cast<double>(clipFrames) / c.sampleRate;
      for (int f = 0; f < frames; ++f) {
        if (st.cursor >= len) {
          if (!v.loop) {
            // Beyond n, mono_ may still hold another voice's samples, so the summing loop stops
            // there.
            n = f;
            break;
          }
          st.cursor = std::fmod(st.cursor, len);
        }
        // Linear interpolation between the clip's samples (first channel and,
        // for stereo clips, their average).
        const double at = st.cursor * c.sampleRate;
        const size_t i0 = std::min(clipFrames - 1, static_cast<size_t>(at));
        const size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (v.loop ? 0 : i0);
        const float t = static_cast<float>(at - static_cast<double>(i0));
        auto sample = [&](size_t i) {
          float s = c.samples[i * c.channels];
          if (c.channels > 1) s = 0.5f * (s + c.samples[i * c.channels + 1]);
          return s / 32768.f;
        };
        mono_[f] = sample(i0) + (sample(i1) - sample(i0)) * t;
        st.cursor += step;
      }
    } else {
      continue;
    }
    const float dl = (toL - st.left) / frames, dr = (toR - st.right) / frames;
    float gl = st.left, gr = st.right;
    for (int f = 0; f < n; ++f) {
      gl += dl;
      gr += dr;
      out[2 * f] += mono_[f] * gl;
      out[2 * f + 1] += mono_[f] * gr;
    }
    st.left = toL;
    st.right = toR;
  }
  // Peak limiter: instant attack (the gain drops to keep this sample under the
  // ceiling), smooth release back to 1.
  const float release = 1.f - std::exp(-1.f / (kLimiterRelease * fs));
  for (int f = 0; f < frames; ++f) {
    float& l = out[2 * f];
    float& r = out[2 * f + 1];
    const float peak = std::max(std::abs(l), std::abs(r));
    // Release comes first so that the ceiling check has the last word on this sample. With ceiling
    // 0.89 a peak of 1.78 sets the gain to 0.5; 0.25 s of quiet then brings it to about 0.82. Both
    // channels share the gain, which keeps the stereo balance.
    limit_ += (1.f - limit_) * release;
    if (peak * limit_ > ceiling) limit_ = ceiling / peak;
    l *= limit_;
    r *= limit_;
  }
}

void Mixer::render(int16_t* out, int frames) {
  // The float render takes the lock itself; holding it here too would deadlock, as std::mutex is
  // not recursive.
  wide_.resize(static_cast<size_t>(frames) * 2);
  render(wide_.data(), frames);
  for (size_t i = 0; i < wide_.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(wide_[i], -1.f, 1.f) * 32767.f));
}

}  // namespace cb
