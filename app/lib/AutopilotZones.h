#pragma once
// The signal zones as the autopilot's driver sees them: the box collider of
// each zone object laid flat on the ground. A zone's box is worked out again
// only when its pose up the parent chain, its collider or the collider's
// centre or size changed; otherwise the box of the last look is given back,
// the very values a fresh look would give.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/lib/AutopilotDriving.h"
#include "platform/core/Object.h"

namespace cb {

class GameObject;

namespace autopilot {

/// The ground box of a zone object's box collider; nullopt without one (or
/// when the zone stands on its side, with no horizontal axis).
std::optional<GroundBox> groundBoxOf(GameObject* zone);

/// Ground boxes of zones, kept between looks.
class ZoneBoxes {
 public:
  /// The same as groundBoxOf(zone), from the kept box while the zone has not changed.
  std::optional<GroundBox> of(GameObject* zone);
  /// Forgets every kept box (a new scene).
  void clear() { kept_.clear(); }
  /// How many boxes were worked out rather than kept (tests watch this).
  int remade() const { return remade_; }

 private:
  struct Kept {
    ObjectId zone;
    ObjectId collider;
    uint64_t stamp = 0;
    Vec3 center{0, 0, 0}, size{0, 0, 0};
    std::optional<GroundBox> box;
    // The zone's collider as last found, and the world's structure version
    // then: while that holds, the zone has the same components.
    ObjectId found;
    uint64_t foundIn = UINT64_MAX;
  };
  std::vector<Kept> kept_;  // sorted by zone id
  size_t next_ = 0;  // the entry after the last one asked for: the driver asks in the same order each frame
  int remade_ = 0;
};

}  // namespace autopilot
}  // namespace cb
