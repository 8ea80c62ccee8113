#pragma once
// The cross-promotion tile: every 3 s (game time) it shows the next promoted
// app's picture, and a tap opens the shown app's page in the store's web
// pages with this game's identifier as the referrer. The next entry to show
// survives the tile being hidden; for the first 3 s after it shows again the
// tile keeps its picture, and a tap opens the game that picture shows.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class Image;

/// One promoted app, set in the scene.
struct PromotionGameInfo {
  std::string link;      ///< the app's store identifier
  std::string gameIcon;  ///< its picture (texture name)

  static void describe(TypeBuilder<PromotionGameInfo>& d);
};

class UtmLink : public Component {
 public:
  std::vector<PromotionGameInfo> Info;  ///< the promoted apps; must not be empty
  Ref<Image> AdIcon;                    ///< the tile's picture
  std::string currlink;                 ///< store identifier of the app a tap opens
  int counter = 0;                      ///< index into Info of the next app to show

  void OnEnable() override;
  /// The tile's tap.
  void GetLink();
  /// The address a tap opens now.
  std::string linkAddress() const;

  static void describe(TypeBuilder<UtmLink>& d);

 private:
  Routine ChangeImages();
  int shown_ = -1;  ///< entry the tile pictures now; -1: the scene's picture
};

}  // namespace cb
