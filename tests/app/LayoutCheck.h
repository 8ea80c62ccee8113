#pragma once
// Looks at what a player sees of the UI after the last frame and lists what
// is wrong with it: interactive elements that overlap, anything drawn off the
// screen, text that does not stand out from its own background (contrast
// below 4.5:1), a control or the level timer under a banner slot, the same
// creative in two banner slots at once, text that does not fit its box (laid
// out with the painter's font metrics). The on-screen steering wheel (drawn
// in the immediate-mode pass) counts as an interactive element while shown.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace cb::test {

/// WCAG contrast ratio of two opaque colours (1..21).
float contrastRatio(const Color& a, const Color& b);

/// One thing the check looked at (for messages and for tests of the check).
struct LayoutElement {
  std::string path;
  Rect rect;  ///< screen pixels, origin bottom-left
};

struct LayoutReport {
  std::vector<std::string> faults;
  std::vector<LayoutElement> interactive;  ///< reachable by the pointer now
  std::vector<LayoutElement> banners;      ///< slots with a banner on screen
};

/// Checks the current frame at the current Screen size.
LayoutReport checkLayout();

}  // namespace cb::test
