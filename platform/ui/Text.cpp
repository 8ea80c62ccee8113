/*
 * Emits a label's whole string as one text command and names its fields for the type builder.
 */
#include "platform/ui/Text.h"

#include "platform/core/Describe.h"

namespace cb {

void Text::draw(UiDrawList& out, const UiPaint& p) const {
  if (text.empty()) return;
  // fontSize counts reference pixels, so 24 at a paint scale of 1.5 is drawn 36 pixels high.
  out.text(p.rect, text, fontSize * p.scale, alignment, finalColor(p), bold, p.clip);
}

void Text::describe(TypeBuilder<Text>& d) {
  d.field("text", &Text::text, "what is shown");
  d.field("fontSize", &Text::fontSize, "pixels at the 1280x720 reference size");
  d.field("color", &Text::color, "RGBA 0..1");
  d.field("alignment", &Text::alignment, "0..8: upper/middle/lower x left/center/right");
  d.field("bold", &Text::bold, "drawn in the bold face");
  d.field("raycastTarget", &Text::raycastTarget, "takes touches");
}

}  // namespace cb
