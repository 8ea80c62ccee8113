/*
 * Registers the fields of the event record under their member names, each with a short text saying
 * what it holds.
 */
#include "session/Events.h"

#include "platform/core/Describe.h"

namespace cb {

void Events::describe(TypeBuilder<Events>& d) {
  d.field("eventObj", &Events::eventObj, "the event's root; set only in the event scene");
  d.field("level", &Events::level, "the route, shown when the event starts");
  d.field("points", &Events::points, "the stops in route order");
  d.field("count", &Events::count, "stops served");
}

}  // namespace cb
