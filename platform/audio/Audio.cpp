/*
 * Decodes 16-bit PCM WAV files into cached clips and keeps the playback clock of each audio
 * source. Play and PlayOneShot only set state and hand out a play id; Update then moves the
 * positions on and drops what has ended, and no samples are mixed here. Sources join a shared list
 * when enabled and leave it when disabled or destroyed, so a pointer taken from live() must not be
 * kept beyond that.
 */
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioClipCodec.h"
#include "platform/core/AssetPath.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace cb {

// The division by channels yields whole frames: 44100 stereo samples are 22050 frames, 0.5 s at
// 44100 Hz. A clip without a rate or channels counts as 0 s.
float AudioClip::length() const {
  if (sampleRate <= 0 || channels <= 0) return 0.f;
  return static_cast<float>(samples.size() / static_cast<size_t>(channels)) / sampleRate;
}

// Walks the RIFF chunks from byte 12, skipping kinds it does not know, and stops at the first data
// chunk that follows a fmt chunk. Running out of chunks before that gives null.
std::shared_ptr<AudioClip> AudioClip::fromWav(const std::string& name, const std::vector<uint8_t>& b) {
  auto u16 = [&](size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); };
  auto u32 = [&](size_t o) { return static_cast<uint32_t>(u16(o) | (u16(o + 2) << 16)); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    // A chunk claiming more bytes than remain ends the walk, which keeps the reads and the copy
    // below inside the buffer.
    if (body + size > b.size()) break;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (u16(body) != 1 || u16(body + 14) != 16) return nullptr;  // 16-bit PCM only
      clip->channels = u16(body + 2);
      clip->sampleRate = static_cast<int>(u32(body + 4));
      haveFmt = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFmt) {
      clip->samples.resize(size / 2);
      std::memcpy(clip->samples.data(), b.data() + body, clip->samples.size() * 2);
      return clip->channels > 0 ? clip : nullptr;
    }
    // Chunks are padded to an even length: a 5-byte body takes 6 bytes before the next header.
    at = body + size + (size & 1);
  }
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name) {
  static std::map<std::string, std::shared_ptr<AudioClip>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  Engine* e = Engine::tryGet();
  std::string why;
  const auto file = assetFile(e ? e->assetsDir() : std::filesystem::path("assets"), "sounds", name, ".wav", why);
  if (file.empty()) {
    spdlog::error("sound: {}", why);
    // The failure is cached too, so later loads of this name return null without searching or
    // logging again.
    return cache[name] = nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = in ? fromWav(name, bytes) : nullptr;
  if (!clip) spdlog::error("sound '{}': {} is missing or not a 16-bit PCM WAV file", name, file.string());
  cache[name] = clip;
  return clip;
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

// One counter serves all sources, for Play and one-shots alike. The first id is 1, so 0 is free to
// mean not played yet.
uint64_t AudioSource::nextPlayId() {
  static uint64_t next = 0;
  return ++next;
}

namespace {
std::vector<AudioSource*>& liveSources() {
  static std::vector<AudioSource*> v;
  return v;
}
void forget(AudioSource* s) { std::erase(liveSources(), s); }
}  // namespace

const std::vector<AudioSource*>& AudioSource::live() { return liveSources(); }

void AudioSource::OnEnable() {
  if (std::find(liveSources().begin(), liveSources().end(), this) == liveSources().end())
    liveSources().push_back(this);
}

void AudioSource::OnDestroy() { forget(this); }
// Covers a source deleted without OnDisable or OnDestroy; erasing one that has already left the
// list does nothing.
AudioSource::~AudioSource() { forget(this); }

// With neither clip nor synth nothing changes; otherwise a sound already playing restarts from 0
// under a new id.
void AudioSource::Play() {
  if (!clip && synth.kind == SynthKind::None) return;
  playId_ = nextPlayId();
  playing_ = true;
  paused_ = false;
  position_ = 0;
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
  if (c) oneShots_.push_back({c, 0.f, volumeScale, false, nextPlayId()});
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

// Pause holds only the main sound: one-shots keep ageing in Update and keep this true until they
// end.
bool AudioSource::isPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }

void AudioSource::OnDisable() {
  Stop();
  forget(this);
}

void AudioSource::Update() {
  // Velocity for the Doppler shift; a jump (teleport, respawn) is not motion.
  if (const float gdt = Time::deltaTime(); gdt > 0.f) {
    const Vec3 p = transform().position();
    velocity_ = havePos_ ? (p - lastPos_) / gdt : Vec3(0);
    if (glm::length(velocity_) > 80.f) velocity_ = Vec3(0);
    lastPos_ = p;
    havePos_ = true;
  }
  // The clock that drives playback: real time, so sounds go on while the game
  // is frozen, unless the listener is paused.
  if (AudioListener::pause && !ignoreListenerPause) return;
  // Positions count seconds of clip, not of real time: at pitch 2 a 0.01 s frame advances them by
  // 0.02 s.
  const float dt = Time::unscaledDeltaTime() * pitch;
  if (playing_ && !paused_ && !clip && synth.kind != SynthKind::None) {
    position_ += dt;  // a synthesized sound runs until stopped
  } else if (playing_ && !paused_ && clip) {
    position_ += dt;
    const float len = clip->length();
    if (position_ >= len) {
      // Wrapping keeps the overshoot, so the loop does not drift: 2.05 s in a 2 s clip goes on at
      // 0.05 s. An empty clip cannot wrap and stops instead.
      if (loop && len > 0)
        position_ = std::fmod(position_, len);
      else
        playing_ = false, position_ = 0;
    }
  }
  std::erase_if(oneShots_, [&](Voice& v) {
    v.position += dt;
    return v.position >= v.clip->length();
  });
}

void AudioSource::describe(TypeBuilder<AudioSource>& d) {
  d.field("clip", &AudioSource::clip, "sound name under assets/sounds");
  d.field("playOnAwake", &AudioSource::playOnAwake, "starts playing when the object first becomes active");
  d.field("loop", &AudioSource::loop, "starts again at the end of the clip");
  d.field("volume", &AudioSource::volume, "0..1");
  d.field("pitch", &AudioSource::pitch, "playback speed");
  d.field("ignoreListenerPause", &AudioSource::ignoreListenerPause, "plays on while the listener is paused");
  d.field("mute", &AudioSource::mute, "silent while kept playing");
  d.field("bus", &AudioSource::bus, "0 effects, 1 music, 2 voice (ducks the music)");
  d.field("spatialBlend", &AudioSource::spatialBlend, "0 2D .. 1 3D");
  d.field("minDistance", &AudioSource::minDistance, "units, full volume inside");
  d.field("maxDistance", &AudioSource::maxDistance, "units, silent beyond");
  d.field("dopplerLevel", &AudioSource::dopplerLevel, "0 none .. 1 full");
  d.method("Play", &AudioSource::Play);
  d.method("Stop", &AudioSource::Stop);
}

}  // namespace cb
