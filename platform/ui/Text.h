#pragma once
// A line or block of text on the screen.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

class Text : public Component {
 public:
  std::string text;           ///< what is shown
  int fontSize = 24;          ///< pixels at the 1280x720 reference size
  Color color{1, 1, 1, 1};

  static void describe(TypeBuilder<Text>& d);
};

}  // namespace cb
