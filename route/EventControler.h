#pragma once
// Puts the bus (the object tagged "BusPlayer") at the event's start when the
// event scene opens, and lifts the loading panel 2.5 s later.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameController;

class EventControler : public Component {
 public:
  Ref<GameController> gameController;
  Ref<GameObject> startPoint;  ///< where, and facing which way, the bus starts

  void Start() override;
  void LoadingOff();

  static void describe(TypeBuilder<EventControler>& d);
};

}  // namespace cb
