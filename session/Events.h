#pragma once
// The event route's record on the level controller: the event's root, the
// route, its stops in the order the bus serves them, and how many it served.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

struct Events {
  Ref<GameObject> eventObj;             ///< the event's root; a scene that sets it is an event scene
  Ref<GameObject> level;                ///< the route, shown when the event starts
  std::vector<Ref<GameObject>> points;  ///< the stops in route order (EventBusStop), at least eight
  int count = 0;                        ///< stops served

  static void describe(TypeBuilder<Events>& d);
};

}  // namespace cb
