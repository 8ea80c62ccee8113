/*
 * Adapts the golf club's flow to a racket through its hooks: three angles are decoded from one
 * float, and the local angles are recorded after each turn.
 */
#include "remote/GyroTableTennis.h"

#include <spdlog/spdlog.h>

#include "remote/GyroGolfFields.h"
#include "remote/ProfileDecoding.h"

namespace cb {

Vec3 GyroTableTennis::decode(float f) const { return remote::decodeThreeAngles(f); }
void GyroTableTennis::afterTurn() { racket_angle = transform().localEulerAngles(); }
void GyroTableTennis::onReset() { spdlog::info("R"); }

void GyroTableTennis::describe(TypeBuilder<GyroTableTennis>& d) {
  describeGolfFields(d);
  d.field("racket_angle", &GyroTableTennis::racket_angle, "the racket's current local Euler angles");
}

}  // namespace cb
