#pragma once
// Spawns a golf ball from a prefab at a spawn point.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class NewBall : public Component {
 public:
  std::string ball_;         ///< prefab of the ball (assets/prefabs/<ball_>.json)
  Ref<GameObject> ball_pos;  ///< spawn point

  /// A new ball at `ball_pos`, unrotated.
  void InsNewBall();
  static void describe(TypeBuilder<NewBall>& d);
};

}  // namespace cb
