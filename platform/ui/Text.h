#pragma once
// A line or block of text on the screen, placed in its rectangle by
// `alignment`.
#include <string>

#include "platform/ui/Graphic.h"

namespace cb {

template <class T>
class TypeBuilder;

class Text : public Graphic {
 public:
  std::string text;           ///< what is shown
  int fontSize = 24;          ///< pixels at the 1280x720 reference size
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = true;

  Text() { raycastTarget = false; }  // labels do not swallow their button's touches

  void draw(UiDrawList& out, const UiPaint& p) const override;

  static void describe(TypeBuilder<Text>& d);
};

}  // namespace cb
