#pragma once
// The characters of a career stop: boarding passengers walk to the bus door
// and vanish into the bus; alighting passengers walk from inside the bus out
// of the door to the stop's drop point. Both walk with the Animator's "walk".
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Animator;

class Passenger : public Component {
 public:
  Ref<GameObject> pickUpPoint;  ///< the bus door ("BusDoor"), looked up 5 s after activation
  Ref<Animator> anim;
  bool pick = false;            ///< walking to the bus
  float speed = 1.f;            ///< units/s, drawn in 0.8..1.3 when called

  void Start() override;
  void Update() override;
  void OnTriggerEnter(class Collider* other) override;

  Routine passengerStartCall();
  /// Turn to the bus door and walk there.
  void PickUpPassengers();

  static void describe(TypeBuilder<Passenger>& d);
};

class PassengerDrop : public Component {
 public:
  Ref<GameObject> busDoor;     ///< "BusDoor"
  Ref<GameObject> dropPoint;   ///< "DropPoint" of the stop
  Ref<Animator> anim;
  bool drop = false;           ///< walking to the door
  bool drop1 = false;          ///< walking to the drop point
  float speed = 1.f;           ///< units/s
  /// Seconds between one passenger and the next leaving the door; shared.
  static inline float delay = 0.f;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(class Collider* other) override;

  /// Turn to the bus door and walk out through it.
  void DropOffPassengers();
  /// Turn to the drop point and walk there.
  void dropOffPassengerBusStop();

  static void describe(TypeBuilder<PassengerDrop>& d);
  /// Whether the figure is drawn: not while it is inside the bus, from the
  /// moment it steps out of the door.
  bool shown() const { return shown_; }

 private:
  void lookUp();
  void show(bool on);
  bool shown_ = true;
};

}  // namespace cb
