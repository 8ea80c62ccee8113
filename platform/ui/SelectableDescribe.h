#pragma once
// The fields every selectable widget shares, for the widgets' describe().
#include "platform/core/Describe.h"
#include "platform/ui/Selectable.h"

namespace cb {

template <class T>
void Selectable::describeSelectable(TypeBuilder<T>& d) {
  d.field("interactable", &T::interactable, "reacts to the pointer");
  d.field("normalColor", &T::normalColor, "tint at rest");
  d.field("pressedColor", &T::pressedColor, "tint while held");
  d.field("disabledColor", &T::disabledColor, "tint when not interactable");
}

}  // namespace cb
