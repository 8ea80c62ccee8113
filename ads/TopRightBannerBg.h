#pragma once
// Shows the backdrop behind the top-right banner only in the two driving
// scenes ("Environment" and "BusParkingMode"); hides it everywhere else.
// Checked every frame, so it follows scene loads by itself.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class TopRightBannerBg : public Component {
 public:
  Ref<GameObject> bg;  ///< the backdrop object

  void Update() override;
  static void describe(TypeBuilder<TopRightBannerBg>& d);
};

}  // namespace cb
