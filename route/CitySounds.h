#pragma once
// The city's own sounds: each traffic car's engine (a small four-cylinder
// whose revs follow the car's speed), the ambience bed of a city (a low
// traffic rumble and air, heard everywhere alike) and the chatter of people
// waiting at a stop, placed at the stop.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

/// On a traffic car: its engine, placed on the car.
class TrafficEngineSound : public Component {
 public:
  int cylinders = 4;
  float idleRPM = 850.f;
  float rpmPerKmh = 45.f;       ///< revs gained per km/h (one long gear)
  float maxRPM = 3600.f;
  float volume = 0.5f;
  float maxDistance = 70.f;     ///< units: silent beyond

  void Awake() override;
  void Update() override;
  /// The engine's note now (Hz).
  float firingHz() const;
  AudioSource* source() const { return source_.get(); }

  static void describe(TypeBuilder<TrafficEngineSound>& d);

 private:
  Ref<AudioSource> source_;
  Vec3 last_{0, 0, 0};
  bool haveLast_ = false;
  float kmh_ = 0.f;
};

/// In a city scene: the ambience bed, everywhere alike.
class CityAmbience : public Component {
 public:
  float volume = 0.12f;

  void Awake() override;
  void Update() override;
  static void describe(TypeBuilder<CityAmbience>& d);

 private:
  Ref<AudioSource> rumble_, air_;
  float t_ = 0.f;
};

/// At a bus stop: people chatting while they wait, placed at the stop.
class StopChatter : public Component {
 public:
  AudioClipRef clip;            ///< empty: "stop_chatter"
  float volume = 0.6f;
  float maxDistance = 40.f;

  void Awake() override;
  void Update() override;
  static void describe(TypeBuilder<StopChatter>& d);

 private:
  Ref<AudioSource> source_;
};

}  // namespace cb
