#pragma once
// Plays clips at its object. The listener's global pause and volume apply to
// every source except those that ignore the listener's pause. Headless, a
// clock-driven back end keeps `isPlaying` true exactly as long as the clip
// would sound.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1.f;                ///< 0..1
  float pitch = 1.f;                 ///< playback speed
  bool ignoreListenerPause = false;  ///< keeps playing while the listener is paused
  bool mute = false;

  void Play();
  void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  /// Seconds into the current clip.
  float time() const { return position_; }

  void Awake() override;
  void OnDisable() override;
  void Update() override;

  /// Mixer state, read by the audio back end.
  struct Voice {
    AudioClipRef clip;
    float position = 0;  ///< seconds
    float volume = 1;
    bool loop = false;
    uint64_t id = 0;     ///< unique per play, so a mixer can follow the voice
  };
  std::vector<Voice>& oneShots() { return oneShots_; }
  bool paused() const { return paused_; }
  /// Whether the clip (not the one-shots) is sounding, and its play's id.
  bool clipPlaying() const { return playing_ && !paused_; }
  uint64_t playId() const { return playId_; }
  /// A fresh id for a play or one-shot.
  static uint64_t nextPlayId();

  static void describe(TypeBuilder<AudioSource>& d);

 private:
  bool playing_ = false;
  bool paused_ = false;
  float position_ = 0;
  uint64_t playId_ = 0;
  std::vector<Voice> oneShots_;
};

/// The listener: global volume and pause (a paused game mutes its sounds).
class AudioListener {
 public:
  static inline float volume = 1.f;  ///< 0..1 applied to everything
  static inline bool pause = false;  ///< freezes every source not ignoring it
};

}  // namespace cb
