#pragma once
// Every penalty charged, where and when: the debrief map and the replays
// read it. Only written by the rules that charge (a red light crossed, a
// traffic car hit, a parking hurdle touched); reading it changes nothing.
#include <vector>

#include "platform/core/Math.h"

namespace cb::penalty_log {

enum class Kind : unsigned char { RedLight = 0, TrafficHit = 1, Hurdle = 2 };

struct Entry {
  Kind kind = Kind::RedLight;
  double time = 0;  ///< game seconds (scaled) since the program started
  Vec3 at{0, 0, 0};  ///< the player's bus when it was charged
  unsigned long long seq = 0;  ///< 1 for the first penalty of the run, counting up
};

/// Notes a penalty charged now, at the player's bus. Keeps the last kMax.
void note(Kind kind);
/// Oldest first.
const std::vector<Entry>& entries();
void clear();

inline constexpr size_t kMax = 1000;

const char* kindName(Kind k);  ///< "RED LIGHT", "TRAFFIC HIT", "CONE"

}  // namespace cb::penalty_log
