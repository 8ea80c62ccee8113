#pragma once
// Turns SDL window events into the game's Input: keys, the mouse as the first
// touch (y flipped to the bottom-left origin), finger touches, game
// controllers with hot-plug, two keys that tilt the emulated accelerometer.
#include <SDL2/SDL.h>

#include <vector>

namespace cb {

/// A game pad stick's raw -1..1 value through the configured dead zone and
/// sensitivity ("pad.deadZone", "pad.sensitivity"): 0 inside the dead zone,
/// then rescaled from its edge, multiplied, clamped to -1..1.
float shapePadAxis(float raw);
/// One SDL controller axis as the game's Input holds it: shaped as above,
/// with the sticks' Y axes flipped so pushing a stick forward reads +1 (SDL
/// reports up as negative; "Vertical" forward is throttle).
float padAxisFromSdl(int sdlAxis, int16_t value);

class DesktopInput {
 public:
  DesktopInput();
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  /// Feeds one event. `pixelsPerPoint` converts window coordinates to drawable pixels.
  void handle(const SDL_Event& e, int drawableHeight, float pixelsPerPoint);
  /// Per-frame work: the emulated tilt glides towards the held keys' angle.
  void update(float dt);

  /// Keys that tilt the phone left and right (steering by tilt on a desk).
  static constexpr SDL_Scancode kTiltLeft = SDL_SCANCODE_Q;
  static constexpr SDL_Scancode kTiltRight = SDL_SCANCODE_E;

 private:
  void refreshPads();
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
  };
  std::vector<Pad> pads_;
  float tilt_ = 0.f;  // accelerometer x, g
};

}  // namespace cb
