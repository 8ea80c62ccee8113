#pragma once
// What the player does this frame: keys, the pointer and touches, the
// accelerometer, named axes and game pads. The desktop front end fills it from
// its window events before each frame; tests and the autopilot write it
// directly through the "writer side" below. Edges (down / up this frame) are
// cleared at the end of every frame by the input system.
//
// Pointer and touch positions are in screen pixels with the origin at the
// bottom-left corner, y up (the phone convention the game's code is written in).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

struct InputEvent;

enum class KeyCode {
  None,
  Escape, Space, Return, Backspace, Tab,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       ///< pixels, origin bottom-left
  Vec2 deltaPosition{0, 0};  ///< pixels moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Reading side ---------------------------------------------------------------
  static bool GetKey(KeyCode k);      ///< held
  static bool GetKeyDown(KeyCode k);  ///< went down this frame
  static bool GetKeyUp(KeyCode k);    ///< went up this frame

  /// The primary pointer: the mouse, or the first touch on a phone.
  static Vec2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static int touchCount();
  /// Touch by index (0 .. touchCount()-1); a default touch when out of range.
  static Touch GetTouch(int index);

  /// Accelerometer in units of g (x to the right of the screen, y up the
  /// screen, z out of it); a phone lying flat reads (0, 0, -1).
  static Vec3 acceleration();

  /// "Horizontal", "Vertical", "Mouse X", "Mouse Y": smoothed values (the
  /// keyboard axes glide at 3 units per second, snapping through 0); unknown
  /// names read 0.
  static float GetAxis(const std::string& name);
  /// A first-person look holds the pointer: the desktop hides it and reads
  /// "Mouse X" / "Mouse Y" from its moves (set by the walking character).
  static inline bool cursorLocked = false;
  /// The same axes without smoothing: -1, 0 or 1 from keys, or the pad's value.
  static float GetAxisRaw(const std::string& name);
  /// "Horizontal" / "Vertical" from the keys alone: -1, 0 or 1 (no pad, no override).
  static float KeyboardAxis(const std::string& name);

  /// Names of the connected game pads (empty strings never appear).
  static std::vector<std::string> GetJoystickNames();
  /// Button `button` of joystick `joystick` (1-based, as "button 0 of joystick 1").
  static bool GetJoystickButton(int joystick, int button);
  /// Axis `axis` (0 = X, 1 = Y) of joystick `joystick` (1-based), -1..1.
  static float GetJoystickAxis(int joystick, int axis);

  // Writer side (front end, tests, autopilot) ---------------------------------
  static void setKey(KeyCode k, bool held);
  /// Moves the primary pointer; `held` presses or releases button 0.
  static void setPointer(Vec2 position, bool held);
  static void setMouseButton(int button, bool held);
  /// Adds, moves or lifts a touch by finger id (the first touch also drives
  /// the primary pointer, as on a phone).
  static void setTouch(int fingerId, Vec2 position, bool down);
  static void setAcceleration(Vec3 g);
  /// Connected pads, in joystick order (joystick 1 first).
  static void setJoysticks(std::vector<std::string> names);
  static void setJoystickButton(int joystick, int button, bool held);
  static void setJoystickAxis(int joystick, int axis, float value);
  /// Overrides a named axis' raw value (autopilot, remote tools); NaN clears it.
  static void setAxisOverride(const std::string& name, float value);

  /// Sees every writer call above as it is made (a replay recorder), before
  /// it takes effect; an empty function removes it.
  static void setTap(std::function<void(const InputEvent&)> tap);
  /// Makes the writer call `e` describes (a replay played back).
  static void apply(const InputEvent& e);

  /// Ends the frame: clears the down/up edges and lifted touches. Called by
  /// the input system; tests without an engine may call it themselves.
  static void endFrame();
  /// Everything released, no pads, phone flat.
  static void reset();
};

}  // namespace cb
