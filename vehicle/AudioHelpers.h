#pragma once
// Two sound helpers. audio_controller: every frame the listener volume is 0
// while the game is frozen (time scale 0) or the saved "sound" switch is off
// (a non-zero value), 1 otherwise. musicScript: a music button's toggle; the
// first press switches the music object off, the next on again.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class audio_controller : public Component {
 public:
  void Update() override;
  static void describe(TypeBuilder<audio_controller>& d);
};

class musicScript : public Component {
 public:
  Ref<GameObject> music;   ///< the music player
  bool isOffMusic = true;  ///< the next toggle switches the music off

  void musicOnOff();
  static void describe(TypeBuilder<musicScript>& d);
};

}  // namespace cb
