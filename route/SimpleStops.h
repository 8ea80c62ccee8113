#pragma once
// The simple-stop route: the bus is known by its body collider's name. A
// `bus_stop` holds the bus once it has stood still in the zone for 1 s,
// calls its riders (`swari`) and lets the bus go when all have boarded; a
// `destination_script` delivers the riders on board after 1 s of standing
// still and tells the object tagged "gc" ("mc"). Counts live in omni.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class AudioSource;
class Animator;
class MeshRenderer;
class Text;

/// Below this speed (units/s) the bus counts as standing still.
inline constexpr float kSimpleStillSpeed = 0.1f;
/// Seconds of standing still that hold the bus or deliver the riders.
inline constexpr float kSimpleHoldSeconds = 1.f;

class bus_stop : public Component {
 public:
  std::vector<Ref<GameObject>> passenger = std::vector<Ref<GameObject>>(5);  ///< riders; five empty slots
  Ref<GameObject> nishani;  ///< the stop's marker
  AudioClipRef alert;       ///< held, and again when everyone is on board
  AudioClipRef alert2;      ///< the bus entered the zone

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(class Collider* other) override;
  void OnTriggerStay(class Collider* other) override;
  void OnTriggerExit(class Collider* other) override;
  Routine ready();

  float standing() const { return taem_; }
  int waiting() const { return c_; }
  static void describe(TypeBuilder<bus_stop>& d);

 private:
  Ref<AudioSource> audio_;
  bool hogya_ = false;  // the release has been started
  float taem_ = 0.f;    // seconds the bus has stood still in the zone
  int c_ = 0;           // riders still waiting
};

class swari : public Component {
 public:
  Ref<GameObject> coaster;  ///< the bus, tag "bus_hi_bus"
  Ref<Animator> anim;
  bool chalo = false;       ///< walking to the bus
  float speed = 1.f;        ///< units/s, drawn in 0.8..1.3 when called

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(class Collider* other) override;
  void shabash_jao();
  static void describe(TypeBuilder<swari>& d);
};

class destination_script : public Component {
 public:
  float taem = 0.f;     ///< seconds the bus has stood still in the zone
  Ref<GameObject> gc;   ///< "gc": told "mc" at each delivery
  AudioClipRef alert;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(class Collider* other) override;
  void OnTriggerStay(class Collider* other) override;
  void OnTriggerExit(class Collider* other) override;
  static void describe(TypeBuilder<destination_script>& d);

 private:
  Ref<AudioSource> audio_;
};

/// The "gc" object of a simple-stop route: "mc" counts a delivery and shows
/// the running totals on screen.
class DeliveryBoard : public Component {
 public:
  Ref<Text> label;       ///< shows "Delivered: N  (riders: M)"
  int deliveries = 0;    ///< destinations reached
  void mc();
  void Start() override;
  static void describe(TypeBuilder<DeliveryBoard>& d);

 private:
  void show();
};

/// Pulsing stop marker: scale x between 100 and 120 at 50 per second, z 50.
class busstop_anim : public Component {
 public:
  bool low = false;  ///< shrinking
  void Update() override;
  static void describe(TypeBuilder<busstop_anim>& d);
};

/// Pulsing destination marker: scale x between 3 and 6 at 5 per second, z 3.
class destination_anim : public Component {
 public:
  bool low = false;
  void Update() override;
  static void describe(TypeBuilder<destination_anim>& d);
};

/// An arrow that points at child 0 of the object tagged "dest".
class dest_point : public Component {
 public:
  Ref<GameObject> dest;
  void Update() override;
  static void describe(TypeBuilder<dest_point>& d);
};

/// Scrolls the own material's texture (the finish line's stripes).
class finishpoint : public Component {
 public:
  Vec2 offsetSpeed{0.f, 0.1f};  ///< texture offsets per second
  void Awake() override;
  void Update() override;
  static void describe(TypeBuilder<finishpoint>& d);

 private:
  Ref<MeshRenderer> rendererComponent_;
};

/// Plays its clip once when it first becomes active.
class go_sound : public Component {
 public:
  AudioClipRef clip;
  void Awake() override;
  static void describe(TypeBuilder<go_sound>& d);
};

}  // namespace cb
