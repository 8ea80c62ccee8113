#pragma once
// One call of Input's writer side, as a value: what a replay records and plays
// back. The front ends (window events, the autopilot) are the only writers, so
// the sequence of these between two frames is everything the player did.
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace cb {

struct InputEvent {
  enum class Kind : unsigned char {
    Key = 1,       ///< key `a` held `on`
    Pointer,       ///< primary pointer to (x, y), button 0 held `on`
    MouseButton,   ///< mouse button `a` held `on`
    Touch,         ///< finger `a` at (x, y), down `on`
    Accel,         ///< accelerometer (x, y, z) in g
    Joysticks,     ///< connected pads `names`
    JoyButton,     ///< joystick `a` button `b` held `on`
    JoyAxis,       ///< joystick `a` axis `b` reads x
    AxisOverride,  ///< named axis `name` overridden to x (NaN clears)
  };
  Kind kind = Kind::Key;
  int a = 0, b = 0;
  bool on = false;
  float x = 0, y = 0, z = 0;
  std::string name;
  std::vector<std::string> names;

  bool operator==(const InputEvent&) const = default;
};

}  // namespace cb
