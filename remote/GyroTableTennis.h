#pragma once
// The TAT profile: as the golf club, with a racket whose three angles come in
// steps of 3.6 degrees and are applied unchanged.
#include "remote/GyroGolf.h"

namespace cb {

class GyroTableTennis : public GyroGolf {
 public:
  Vec3 racket_angle{0, 0, 0};  ///< the racket's current local Euler angles

  static void describe(TypeBuilder<GyroTableTennis>& d);

 protected:
  Vec3 targetEuler() const override { return angle_; }
  Vec3 decode(float f) const override;
  void afterTurn() override;
  void onReset() override;
};

}  // namespace cb
