/*
 * Keeps the charged penalties in one bounded list: note() appends, entries() lends the list itself
 * rather than a copy, and clear() empties it.
 */
#include "session/PenaltyLog.h"

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace cb::penalty_log {
namespace {
std::vector<Entry>& log() {
  static std::vector<Entry> l;
  return l;
}
}  // namespace

void note(Kind kind) {
  // Survives clear(), so after three penalties and a clear the next one is number 4.
  static unsigned long long counter = 0;
  Entry e;
  e.seq = ++counter;
  e.kind = kind;
  e.time = Time::time();
  // Without an active player vehicle the position stays at 0, 0, 0.
  if (CarController* car = CarSettings::activePlayerVehicle()) e.at = car->transform().position();
  auto& l = log();
  // Dropping the front entry keeps the list oldest first and within kMax.
  if (l.size() >= kMax) l.erase(l.begin());
  l.push_back(e);
}

const std::vector<Entry>& entries() { return log(); }
void clear() { log().clear(); }

const char* kindName(Kind k) {
  switch (k) {
    case Kind::RedLight: return "RED LIGHT";
    case Kind::TrafficHit: return "TRAFFIC HIT";
    case Kind::Hurdle: return "CONE";
  }
  return "?";
}

}  // namespace cb::penalty_log
