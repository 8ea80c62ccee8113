/*
 * Registers the golf fields and ResetAngle on whichever TypeBuilder it is given, so GyroGolf and
 * GyroTableTennis expose the same names from one list.
 */
#pragma once
// The golf club's fields, shared by the table-tennis racket's description.
#include "platform/core/Describe.h"
#include "remote/GyroGolf.h"
#include "remote/NewBall.h"

namespace cb {

// A template because each caller passes a builder for its own type, while the member pointers name
// GyroGolf. A field added to the list shows up in both descriptions.
template <class T>
void describeGolfFields(TypeBuilder<T>& d) {
  d.field("new_ball", &GyroGolf::new_ball, "spawns the next ball")
      .field("collider_", &GyroGolf::collider_, "the club's hitting volume")
      .field("rotation_obj", &GyroGolf::rotation_obj, "holds the target rotation")
      .field("angle_", &GyroGolf::angle_, "received Euler angles, degrees")
      .field("speed_", &GyroGolf::speed_, "degrees per second the club turns")
      .field("cam_", &GyroGolf::cam_, "the view camera")
      .field("p_obj", &GyroGolf::p_obj, "parent object (taken at start when not set)")
      .field("force_", &GyroGolf::force_, "hitting force")
      .field("make_ball", &GyroGolf::make_ball, "a new ball is wanted")
      .field("force_temp", &GyroGolf::force_temp, "force being built up")
      .method("ResetAngle", &GyroGolf::ResetAngle);
}

}  // namespace cb
