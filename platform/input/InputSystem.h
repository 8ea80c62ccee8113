#pragma once
// Ends each frame's input: clears the down/up edges after every component
// and the UI pass have seen them.
#include "platform/core/Engine.h"

namespace cb {

class InputSystem : public System {
 public:
  int order() const override { return system_order::kInput; }
  void endFrame() override;
};

}  // namespace cb
