#pragma once
// A career stop. It arms 5 s after it first becomes active, then waits for
// the bus ("Player") to rest in its box trigger below 0.3 units/s; it holds
// the bus, snaps it into the bay and runs the boarding (pick-up) or alighting
// (drop-off) sequence with the level timer stopped, and reports the
// objective to the level controller at the end.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameController;
class AudioSource;
class Rigidbody;

class BusStop : public Component {
 public:
  Ref<GameController> gameController;     ///< found by the name "GameController" when armed
  Color busGlassColor;                     ///< the glass colour before the sequence darkened it
  /// True: the next stop reached runs the boarding; false: the alighting.
  /// Shared by every stop and kept across scene loads; each level start sets it.
  static inline bool pickUp = true;
  Ref<GameObject> Bus;                     ///< "Player": the drivable bus root
  Ref<GameObject> Bus2;                    ///< "BusChild": the body model (children 0..4 by role)
  Ref<GameObject> screenUi_;               ///< "ControlUI", optional
  std::vector<Ref<GameObject>> passenger;  ///< boarding characters (Passenger)
  std::vector<Ref<GameObject>> passengerDrop;  ///< alighting characters (PassengerDrop)
  Ref<GameObject> MiniMap;                 ///< "minimap"; its child 1 holds the map's canvas
  Ref<GameObject> camera_;                 ///< "MainCamera"
  Ref<AudioSource> Sounds;
  std::vector<AudioClipRef> clips;         ///< 0 before the door opens and near the end, 1 last in a pick-up
  float wait = 10.f;                       ///< seconds the alighting passengers get: 4 for bus 2, else 8 once armed

  /// Below this speed (units/s) a bus resting in the zone is taken over.
  static constexpr float kHoldSpeed = 0.3f;
  /// Seconds after first activation before the stop notices the bus.
  static constexpr float kArmDelay = 5.f;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerStay(class Collider* other) override;

  Routine StartBusStop();
  void BusStopped();
  Routine BusStopAnims();
  Routine pickup();
  Routine dropOff();

  bool armed() const { return armed_; }
  bool holding() const { return held_; }
  /// Seconds of the boarding sequence from hold to objective (5+3+2+5+2+1).
  static constexpr float kPickUpSeconds = 18.f;

  /// The first active stop (oldest first), or null: the guidance line's goal.
  static BusStop* firstOpen();

  static void describe(TypeBuilder<BusStop>& d);

 private:
  void setGlass(bool dark);
  void setDoorOpen(bool open);
  /// Tints the glass, chimes and opens the doors: 10 s of game time.
  Routine openDoors();
  void setMinimapCanvas(bool on);
  void playClip(int index);
  Rigidbody* busBody() const;

  bool armed_ = false;
  bool held_ = false;
  Ref<Rigidbody> heldBody_;
};

}  // namespace cb
