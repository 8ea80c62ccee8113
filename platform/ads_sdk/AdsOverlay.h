#pragma once
// Draws the local ad network on the game's screen in the immediate-mode pass:
// banners in their slots, the full-screen ad with its close button after the
// countdown, the rewarded video's progress bar, the app-open ad and the ad
// inspector. Clicks go back to the network (close, banner click).
#include <string>
#include <vector>

#include "platform/ads_sdk/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace cb {
template <class T>
class TypeBuilder;
}

namespace cb::ads {

/// Where a banner of `size` (dp) sits at `position` on a screen of
/// `width` x `height` pixels, as a GUI rectangle (origin top-left). One dp is
/// one pixel at the 720-pixel-high reference screen.
Rect bannerRect(AdPosition position, AdSize size, int width, int height);

class AdsOverlay : public Component {
 public:
  void OnGUI() override;
  static void describe(TypeBuilder<AdsOverlay>& d);

 private:
  void drawBanner(AdNetwork& net, const BannerOnScreen& b);
  void drawFullScreen(AdNetwork& net, const Presentation& p);
  /// The full-screen ad's creative as an ad card in `card` (GUI pixels; `s`
  /// is the screen's scale to the 720-pixel-high reference).
  void drawCard(const Presentation& p, const Rect& card, float s);
};

}  // namespace cb::ads
