/*
 * Carries SDL's events and keyboard state into the static Input. handle turns each event's SDL
 * code into the game's own, window points into pixels counted from the bottom-left, and controller
 * ids into joystick numbers. A joystick number is the pad's place in pads_ plus one, so that list
 * and the names given to Input have to change together. update works beside the events and eases
 * an emulated tilt towards the keys held down.
 */
#include "app/lib/DesktopInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Config.h"
#include "platform/input/Input.h"

namespace cb {
namespace {

// Runs of scancodes are mapped by their offset, so both enums must keep them in the same order: C
// is SDL's A + 2 and becomes KeyCode::A + 2. None makes handle drop the key.
KeyCode keyFor(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL numbers 0 after 9, outside the run above.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // a phone's back key
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    default: return KeyCode::None;
  }
}

}  // namespace

float padAxisFromSdl(int sdlAxis, int16_t value) {
  // SDL's lowest value is -32768, which would come out just below -1 without the max.
  const float v = std::max(-1.f, value / 32767.f);
  const bool y = sdlAxis == SDL_CONTROLLER_AXIS_LEFTY || sdlAxis == SDL_CONTROLLER_AXIS_RIGHTY;
  return shapePadAxis(y ? -v : v);
}

float shapePadAxis(float raw) {
  const GameConfig& cfg = gameConfig();
  const float a = std::min(std::abs(raw), 1.f);
  // A dead zone of 1 or more also ends here, because a is at most 1, so the division below never
  // meets a zero.
  if (!(a > cfg.padDeadZone)) return 0.f;  // also a NaN from a broken driver
  // With a dead zone of 0.2 and a sensitivity of 1, a raw 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
  const float v = (a - cfg.padDeadZone) / (1.f - cfg.padDeadZone) * cfg.padSensitivity;
  return std::copysign(std::min(v, 1.f), raw);
}

DesktopInput::DesktopInput() { Input::reset(); }

DesktopInput::~DesktopInput() {
  for (auto& p : pads_) SDL_GameControllerClose(p.controller);
}

void DesktopInput::refreshPads() {
  std::vector<std::string> names;
  for (auto& p : pads_) {
    const char* n = SDL_GameControllerName(p.controller);
    names.emplace_back(n && *n ? n : "Game controller");
  }
  Input::setJoysticks(std::move(names));
}

void DesktopInput::handle(const SDL_Event& e, int drawableHeight, float ppp) {
  // With a drawable height of 1440 and ppp 2, a window y of 100 becomes 1440 - 200 = 1240.
  auto toScreen = [&](int x, int y) {
    return Vec2(x * ppp, static_cast<float>(drawableHeight) - y * ppp);
  };
  auto padIndex = [&](SDL_JoystickID id) {
    for (size_t i = 0; i < pads_.size(); ++i)
      if (pads_[i].id == id) return static_cast<int>(i) + 1;
    return 0;
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (KeyCode k = keyFor(e.key.keysym.scancode); k != KeyCode::None) Input::setKey(k, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers
      // Motion passes the left button's present state along, so a drag stays pressed.
      Input::setPointer(toScreen(e.motion.x, e.motion.y), Input::GetMouseButton(0));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 at = toScreen(e.button.x, e.button.y);
      if (e.button.button == SDL_BUTTON_LEFT)
        Input::setPointer(at, down);
      else
        Input::setMouseButton(e.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 0, h = drawableHeight;
      if (SDL_Window* win = SDL_GetMouseFocus()) SDL_GL_GetDrawableSize(win, &w, &h);
      const Vec2 at{e.tfinger.x * static_cast<float>(w), (1.f - e.tfinger.y) * static_cast<float>(h)};
      Input::setTouch(static_cast<int>(e.tfinger.fingerId), at, e.type != SDL_FINGERUP);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        // The added event names a device index, but later axis, button and removal events carry
        // the instance id, so that is what the list keeps.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (!padIndex(id)) pads_.push_back({c, id});
        refreshPads();
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (it->id == e.cdevice.which) {
          SDL_GameControllerClose(it->controller);
          // Pads behind the erased one move down a number. The break matters, as the erase leaves
          // the iterator invalid.
          pads_.erase(it);
          break;
        }
      refreshPads();
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (int j = padIndex(e.caxis.which))
        Input::setJoystickAxis(j, e.caxis.axis, padAxisFromSdl(e.caxis.axis, e.caxis.value));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (int j = padIndex(e.cbutton.which))
        Input::setJoystickButton(j, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

void DesktopInput::update(float dt) {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  // Held keys tilt the phone sideways (config "keys.tilt", 0.6 g) at "keys.tiltRate" (2 g a second).
  const GameConfig& cfg = gameConfig();
  const float want = (keys[kTiltRight] ? cfg.keyTilt : 0.f) - (keys[kTiltLeft] ? cfg.keyTilt : 0.f);
  const float step = cfg.keyTiltRate * dt;
  // At most one step a frame: at 2 g a second and dt 0.1 the step is 0.2, so 0.6 is reached in
  // three frames. dt must not be negative, or the clamp's bounds cross.
  tilt_ += std::clamp(want - tilt_, -step, step);
  // z makes up the rest of a 1 g vector: a tilt of 0.6 leaves -0.8. The max keeps a tilt beyond 1
  // from giving the root of a negative number.
  Input::setAcceleration({tilt_, 0.f, -std::sqrt(std::max(0.f, 1.f - tilt_ * tilt_))});
}

}  // namespace cb
