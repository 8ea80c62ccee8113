#pragma once
// The bus model's parts: body colour, sticker, tyres, steering-wheel model,
// horn, and the cycle of the bus's three cameras. Sits on the bus root's
// child 0 (tagged "Buses"), whose own children by index are 0 the body mesh,
// 1 the sticker mesh, 2 the tyre meshes (as its children).
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace cb {

template <class T>
class TypeBuilder;

class Bus : public Component {
 public:
  std::vector<cb::Color> Color;               ///< body colours by colour number
  std::vector<MaterialRef> Stickers;       ///< by sticker number
  std::vector<MaterialRef> Tyre;           ///< by tyre number
  std::vector<Ref<GameObject>> Steering;   ///< steering-wheel models; exactly one is active
  std::vector<AudioClipRef> Horn;          ///< horn sounds by horn number
  Ref<AudioSource> horn;                   ///< plays the horn
  std::vector<Ref<GameObject>> cameras_;   ///< the three cameras cycled by CameraSwitch
  Ref<GameObject> steering;                ///< the bus's steering wheel object (nothing reads it)

  void Awake() override;

  void SetBusProperties();
  void SetColor(int c);
  void SetSticker(int s);
  void SetTyres(int t);
  void SetSteering(int s);
  void SetHorn(int h);
  void CheckHornSound(int h);
  void HornPlay();
  void HornStop();
  void CameraSwitch();

  static void describe(TypeBuilder<Bus>& d);

 private:
  void playHorn(int h);
};

}  // namespace cb
