#pragma once
// Plays clips at its object. The listener's global pause and volume apply to
// every source except those that ignore the listener's pause. Headless, a
// clock-driven back end keeps `isPlaying` true exactly as long as the clip
// would sound.
//
// A source belongs to one mix bus (effects, music, voice) and may be placed
// in space: with `spatialBlend` 1 it fades with its distance from the
// listener (full inside `minDistance`, silent beyond `maxDistance`) and pans
// to the listener's side it is on. A source can also play a synthesized
// sound (`synth`, set by code) instead of a clip.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

/// Mix buses: effects follow the "sound" switch and the listener volume,
/// music its own switch; voice (announcements) ducks the music while it plays.
enum class AudioBus { Effects = 0, Music = 1, Voice = 2 };

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1.f;                ///< 0..1
  float pitch = 1.f;                 ///< playback speed
  bool ignoreListenerPause = false;  ///< keeps playing while the listener is paused
  bool mute = false;
  AudioBus bus = AudioBus::Effects;
  float spatialBlend = 0.f;          ///< 0 heard everywhere alike (2D) .. 1 placed in space (3D)
  float minDistance = 4.f;           ///< units: full volume inside
  float maxDistance = 120.f;         ///< units: silent beyond
  float dopplerLevel = 1.f;          ///< 0 none .. 1 full pitch shift from motion (3D synth and one-shots)
  SynthParams synth;                 ///< kind None: the clip plays; otherwise this sound is made

  /// Starts the clip (or the synthesized sound) from the beginning.
  void Play();
  void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  /// Seconds into the current clip.
  float time() const { return position_; }
  /// World velocity, units/s, from the last frame's move (0 after a jump).
  Vec3 velocity() const { return velocity_; }

  ~AudioSource() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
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
  /// Whether the clip or synth (not the one-shots) is sounding, and its play's id.
  bool clipPlaying() const { return playing_ && !paused_; }
  /// The enabled sources of the running program, in enabling order.
  static const std::vector<AudioSource*>& live();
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
  Vec3 lastPos_{0, 0, 0}, velocity_{0, 0, 0};
  bool havePos_ = false;
};

/// The listener: global volume and pause (a paused game mutes its sounds),
/// the music bus's own volume, and where it hears from.
class AudioListener {
 public:
  static inline float volume = 1.f;         ///< 0..1 applied to effects and voice
  static inline float effectsVolume = 1.f;  ///< 0..1: the effects switch, applied to effects and voice
  static inline float musicVolume = 1.f;    ///< 0..1 applied to music (its own switch)
  static inline bool pause = false;       ///< freezes every source not ignoring it
  static inline Vec3 position{0, 0, 0};   ///< world
  static inline Quat rotation{1, 0, 0, 0};
  static inline Vec3 velocity{0, 0, 0};   ///< world, units/s (kept by the mix)
  /// Called before each mix to move the listener (the front end points it at
  /// the active camera); false leaves position and rotation as they are.
  static inline std::function<bool(Vec3&, Quat&)> follow;
};

}  // namespace cb
