/*
 * Feeds SDL's audio callback from the mixer: afterUpdate hands over a fresh snapshot of voices,
 * and the callback, on SDL's own audio thread, renders whichever snapshot is current. open tries
 * the default driver and then the dummy one, undoing the subsystem init when an attempt fails.
 */
#include "platform/audio/SdlAudio.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <string>

namespace cb {

SdlAudio::~SdlAudio() {
  if (device_) {
    // Closing the device stops the callback, which uses mixer_, before the members are destroyed.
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
    // The final 0 allows no format changes, so SDL converts where needed and the callback can
    // count on 16-bit stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    mixer_.setRate(have.freq);
    // The device opens paused; callbacks start here, once the rate is set.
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

void SdlAudio::afterUpdate() { mixer_.setVoices(collectVoices()); }

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  // Four bytes make one frame: two 16-bit channels.
  static_cast<SdlAudio*>(self)->mixer_.render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace cb
