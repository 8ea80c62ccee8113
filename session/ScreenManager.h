#pragma once
// Shows and hides one panel of the menu (or a level's result popup): a click
// sound, then after the panel's transition time it activates the panel, plays
// its children's entry movements and an opening sound; hiding plays the exit
// movements and deactivates the panel after the same time. Pending halves
// are never cancelled: hiding a panel that is still opening lets it open.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class ScreenManager : public Component {
 public:
  AudioClipRef ClickSound;        ///< played when the panel is asked to open
  AudioClipRef PanelOpenSound;    ///< played when the panel has opened
  Ref<AudioSource> audioManager;  ///< the "SoundManager" object's source, looked up on demand

  void Enable();
  void Disable();
  void EnableThisObj();
  void DisableThisObj();
  void PlayButtonClickSound();

  void Start() override;

  static void describe(TypeBuilder<ScreenManager>& d);

 private:
  void findSoundManager();
  void play(const AudioClipRef& clip);
  float animDuration() const;
};

}  // namespace cb
