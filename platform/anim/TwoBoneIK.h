#pragma once
// Two-bone inverse kinematics (shoulder - elbow - hand): where the elbow and
// the hand go for a goal, bending towards a hint. Pure geometry, world space.
#include "platform/core/Math.h"

namespace cb {

struct TwoBonePose {
  Vec3 elbow{0, 0, 0};
  Vec3 hand{0, 0, 0};
  bool reached = false;  ///< the goal is within reach (else the hand stops short on the line to it)
};

/// `root` is the shoulder, `upper` and `lower` the bone lengths (metres),
/// `goal` the hand's goal, `hint` a point on the side the elbow bends to
/// (used only for the bending plane). A goal out of reach straightens the arm
/// towards it; one closer than |upper - lower| folds the arm to that distance.
TwoBonePose solveTwoBone(const Vec3& root, float upper, float lower, const Vec3& goal, const Vec3& hint);

/// The shortest rotation turning direction `from` onto direction `to`.
Quat rotationBetween(const Vec3& from, const Vec3& to);

}  // namespace cb
