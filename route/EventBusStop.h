#pragma once
// A stop of the event route. Unlike a career stop it notices the bus at once;
// the route opens one stop at a time, the stops alternate boarding and
// alighting, and each gives the bus back and reports to the level controller
// when its sequence ends.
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

class EventBusStop : public Component {
 public:
  Ref<GameController> gameController;     ///< "GameController"; looked up again every frame while missing
  Color busGlassColor;                     ///< the glass colour before the stop darkened it
  /// True: the next event stop boards passengers; false: they alight.
  /// Shared by the event stops; separate from the career stops' flag.
  static inline bool pickUp = true;
  Ref<GameObject> Bus;                     ///< "BusPlayer": the bus root
  Ref<GameObject> Bus2;                    ///< "BusChild": the body model (children 0..4 by role)
  Ref<GameObject> screenUi_;               ///< "ControlUI"
  std::vector<Ref<GameObject>> passenger;  ///< boarding characters (Passenger)
  std::vector<Ref<GameObject>> passengerDrop;  ///< alighting characters (PassengerDrop)
  Ref<GameObject> MiniMap;                 ///< "minimap"; its child 1 holds the map's canvas
  Ref<AudioSource> Sounds;
  std::vector<AudioClipRef> clips;         ///< 0 door and departure, 1 last sound of a boarding

  /// Below this speed (units/s) a bus resting in the zone is taken over.
  static constexpr float kHoldSpeed = 0.3f;
  /// Seconds from hold to report: boarding 5+3+2+5+2+1, alighting 5+3+2+10.
  static constexpr float kPickUpSeconds = 18.f;
  static constexpr float kDropOffSeconds = 20.f;

  void Start() override;
  void Update() override;
  void OnTriggerStay(class Collider* other) override;

  void BusStopped();
  Routine BusStopAnims();

  bool holding() const { return held_; }
  /// The open event stop, or null: the guidance line's and autopilot's goal.
  static EventBusStop* open();

  static void describe(TypeBuilder<EventBusStop>& d);

 private:
  Routine pickup();
  Routine dropOff();
  Routine arrive();
  void hold(bool on);
  void restoreBus();
  void release(bool nextPickUp);
  void setGlass(bool dark);
  void setMinimapCanvas(bool on);
  void playClip(int index);
  void findController();

  bool held_ = false;
  Ref<Rigidbody> heldBody_;
};

}  // namespace cb
