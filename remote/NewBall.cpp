/*
 * Creates a ball from the named prefab, places it and clears its rotation; an empty name does
 * nothing.
 */
#include "remote/NewBall.h"

#include "platform/core/Describe.h"
#include "platform/core/SceneLoader.h"

namespace cb {

void NewBall::InsNewBall() {
  if (ball_.empty()) return;
  GameObject* b = InstantiatePrefab(ball_);
  if (!b) return;
  // Without a spawn point the ball keeps the position it was created with.
  if (GameObject* p = ball_pos.get()) b->transform().setPosition(p->transform().position());
  b->transform().setRotation(Quat{1, 0, 0, 0});
}

void NewBall::describe(TypeBuilder<NewBall>& d) {
  d.field("ball_", &NewBall::ball_, "prefab of the ball")
      .field("ball_pos", &NewBall::ball_pos, "spawn point")
      .method("InsNewBall", &NewBall::InsNewBall);
}

}  // namespace cb
