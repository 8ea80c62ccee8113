#include "platform/audio/SdlAudio.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace cb {
namespace {
// How far the mixer's cursor may drift from the source's clock before it jumps.
constexpr double kResync = 0.15;
}  // namespace

SdlAudio::~SdlAudio() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::open() {
  auto tryOpen = [&]() -> bool {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // A driver that lists no output devices fails to open one, noisily (ALSA
    // prints its errors to the terminal): go straight to the silent driver.
    const char* drv = SDL_GetCurrentAudioDriver();
    if (drv && std::string(drv) != "dummy" && SDL_GetNumAudioDevices(0) <= 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      SDL_SetError("no output devices");
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  };
  if (tryOpen()) return true;
  spdlog::info("audio: no output device ({}); playing into the silent driver", SDL_GetError());
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (tryOpen()) return true;
  spdlog::warn("audio: cannot open even the silent driver: {}", SDL_GetError());
  return false;
}

const char* SdlAudio::driver() const {
  const char* d = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "none";
}

void SdlAudio::afterUpdate() {
  std::unordered_map<uint64_t, Voice> voices;
  const float master = std::clamp(AudioListener::volume, 0.f, 1.f);
  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (auto* s : g.GetComponents<AudioSource>()) {
      if (!s->isActiveAndEnabled() || (AudioListener::pause && !s->ignoreListenerPause)) continue;
      const float gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * master;
      if (s->clipPlaying() && s->clip) voices[s->playId()] = {s->clip, s->time(), gain, s->pitch, s->loop};
      for (auto& v : s->oneShots()) voices[v.id] = {v.clip, v.position, gain * v.volume, s->pitch, false};
    }
  });
  setVoices(std::move(voices));
}

void SdlAudio::setVoices(std::unordered_map<uint64_t, Voice> voices) {
  std::lock_guard g(lock_);
  voices_ = std::move(voices);
  std::erase_if(cursors_, [&](auto& kv) { return !voices_.count(kv.first); });
  for (auto& [id, v] : voices_) {
    auto [it, fresh] = cursors_.try_emplace(id, v.position);
    if (!fresh && std::abs(it->second - v.position) > kResync) it->second = v.position;
  }
}

void SdlAudio::mix(int16_t* out, int frames) {
  accum_.assign(static_cast<size_t>(frames) * 2, 0.f);
  {
    std::lock_guard g(lock_);
    for (auto& [id, v] : voices_) {
      const AudioClip& c = *v.clip;
      const size_t clipFrames = c.channels > 0 ? c.samples.size() / c.channels : 0;
      if (clipFrames == 0 || c.sampleRate <= 0) continue;
      double& cur = cursors_[id];
      const double step = static_cast<double>(v.pitch) / rate_;
      const double len = static_cast<double>(clipFrames) / c.sampleRate;
      for (int f = 0; f < frames; ++f) {
        if (cur >= len) {
          if (!v.loop) break;
          cur = std::fmod(cur, len);
        }
        const size_t at = std::min(clipFrames - 1, static_cast<size_t>(cur * c.sampleRate));
        const float l = c.samples[at * c.channels] / 32768.f;
        const float r = c.channels > 1 ? c.samples[at * c.channels + 1] / 32768.f : l;
        accum_[2 * f] += l * v.gain;
        accum_[2 * f + 1] += r * v.gain;
        cur += step;
      }
    }
  }
  for (size_t i = 0; i < accum_.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(accum_[i], -1.f, 1.f) * 32767.f);
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace cb
