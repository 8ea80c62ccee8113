#pragma once
// The splash scene's loader: shows the splash for 1.5 s of game time, then
// opens the first scene after it in the build list.
#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class LoadingScript : public Component {
 public:
  float delay = 1.5f;  ///< seconds of scaled time the splash stays up

  void Start() override;
  /// Loads the scene at build index 1 (synchronously).
  void loadNextScene();

  static void describe(TypeBuilder<LoadingScript>& d);
};

}  // namespace cb
