#pragma once
// What the bus sounds like, driven by its car controller and cockpit: the
// engine (synthesized from the revs: its note is the firing frequency, revs /
// 60 × cylinders / 2, so each bus's cylinder count and rev range give it its
// own voice; loudness and brightness follow the load; the revs fall and the
// pull stops while a gear changes), the start and stop sounds when the engine
// button starts or the engine stops, air-brake hiss when the brake is let off
// or the bus comes to rest, a hiss at each door as it opens and closes, the
// indicator's tick, the reverse beeper, tyre squeal in hard turns and a thud
// on collisions scaled by how hard they hit. Every sound is placed on the bus
// (3D). Sits on the bus root beside its CarController; the sources are made
// as children when it wakes.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class CarController;
struct Collision;

class BusSounds : public Component {
 public:
  int cylinders = 6;            ///< four-stroke: fires cylinders / 2 times a turn
  float engineVolume = 0.8f;    ///< 0..1 at full load
  float roughness = 0.25f;      ///< combustion noise and rumble, 0..1
  Vec3 engineAt{0, 1.f, -3.5f};   ///< local: where the engine sits (rear)
  Vec3 rearAt{0, 1.5f, -4.8f};    ///< local: the reverse beeper
  std::vector<Ref<GameObject>> doors;  ///< open-door looks: each hisses as it shows and hides
  float squealSlip = 1.6f;      ///< m/s of sideways slide where the tyres start to squeal
  float thudSpeed = 1.f;        ///< m/s of closing speed below which a contact makes no thud

  AudioClipRef startClip, stopClip, brakeClip, doorOpenClip, doorCloseClip, indicatorClip, reverseClip,
      squealClip, thudClip;  ///< empty: the bus_* sounds of assets/sounds

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;

  /// The engine's note now (Hz), 0 when silent.
  float engineFiringHz() const;
  AudioSource* engineSource() const;

  static void describe(TypeBuilder<BusSounds>& d);

 private:
  AudioSource* makeSource(const char* name, const Vec3& local, float minDistance, float maxDistance,
                          GameObject* parent = nullptr);
  void updateEngine(CarController& car);
  void updateBrakes(CarController& car, float dt);
  void updateDoors();
  void updateIndicator(float dt);
  void loopWhile(const Ref<AudioSource>& s, bool on, float volume);

  Ref<AudioSource> engine_, oneShots_, brake_, indicator_, reverse_, squeal_;
  std::vector<Ref<AudioSource>> doorSources_;
  std::vector<bool> doorOpen_;
  bool wasRunning_ = false;
  float brakeHeld_ = 0.f;     // seconds the brake has been held
  float sinceHiss_ = 10.f;    // seconds since the last hiss
  float movingFor_ = 0.f;     // seconds above walking pace
  Ref<Component> cockpit_;
  float lookAgainIn_ = 0.f;  // seconds until the cockpit is looked for again
};

}  // namespace cb
