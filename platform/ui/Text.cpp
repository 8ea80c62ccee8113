#include "platform/ui/Text.h"

#include "platform/core/Describe.h"

namespace cb {

void Text::describe(TypeBuilder<Text>& d) {
  d.field("text", &Text::text, "what is shown");
  d.field("fontSize", &Text::fontSize, "pixels at the 1280x720 reference size");
  d.field("color", &Text::color, "RGBA 0..1");
}

}  // namespace cb
