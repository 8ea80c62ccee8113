#pragma once
// The rate-us popup's five stars. A tap on star `val` (0..4) lights stars 0
// to val; only four or five lit stars make the rate button open this game's
// page in the store app (0.3 s later, then the popup closes). Fewer just
// close it, as the later button does. Every opening starts with no star lit.
#include <vector>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class Image;

class Rateus : public Component {
 public:
  std::string starOn = "star_on";    ///< picture of a lit star (texture name)
  std::string starOff = "star_off";  ///< picture of an unlit star
  std::vector<Ref<Image>> stars;     ///< the five stars, left to right
  bool gostore = false;              ///< the rating shown sends the player to the store (not saved)
  /// This game's identifier in the store; empty: the "store.appId" option.
  std::string packagename;

  void OnEnable() override;

  /// A star, val 0..4.
  void OnClickStar(int val);
  /// The rate button.
  void OnClickRateUs();
  /// The later button: closes the popup.
  void OnLater();
  /// Every star unlit, no store.
  void DefaultView();

  static void describe(TypeBuilder<Rateus>& d);

 private:
  Routine RateusWait();
  void closePopup();
  bool waiting_ = false;  ///< the store page opens at the end of RateusWait
};

}  // namespace cb
