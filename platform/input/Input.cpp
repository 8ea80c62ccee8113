/*
 * Keeps the whole input picture in one static State that the writer calls change and the reader
 * calls query. A writer first reports itself to the tap, if one is set, then updates held values
 * and raises down/up edges through press(). Edges and pointer or touch deltas build up over the
 * frame until endFrame() clears them, so it has to run after the last reader. Named axes are
 * worked out on reading: an override wins, then the keyboard, then the first pad. Keyboard
 * smoothing advances by elapsed time, from both GetAxis() and setKey().
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/core/Time.h"
#include "platform/input/InputEvent.h"

namespace cb {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;
constexpr int kPadButtons = 20;
constexpr int kPadAxes = 8;
/// Keyboard axes glide towards their key value at this rate, units per second.
constexpr float kAxisSensitivity = 3.f;
/// Mouse axes: units per pixel the pointer moved this frame.
constexpr float kMouseAxisScale = 0.1f;

struct Pad {
  std::string name;
  std::array<bool, kPadButtons> buttons{};
  std::array<float, kPadAxes> axes{};
};

struct State {
  std::array<bool, kKeys> held{}, down{}, up{};
  Vec2 pointer{0, 0}, pointerLastFrame{0, 0};
  std::array<bool, kButtons> mouseHeld{}, mouseDown{}, mouseUp{};
  std::vector<Touch> touches;
  Vec3 accel{0, 0, -1};
  std::vector<Pad> pads;
  std::map<std::string, float> overrides;
  float smoothH = 0, smoothV = 0;
  // Time of the last glide step; negative means none has been made yet, so the first one moves by
  // nothing.
  double smoothedAt = -1;
};

// The function-local static is built on first use, so input can be touched during another file's
// static initialisation.
State& st() {
  static State s;
  return s;
}

// Kept outside State, so Input::reset() leaves an installed tap in place.
std::function<void(const InputEvent&)>& tap() {
  static std::function<void(const InputEvent&)> t;
  return t;
}

void tell(InputEvent::Kind kind, int a, int b, bool on, float x = 0, float y = 0, float z = 0, std::string name = {}) {
  if (!tap()) return;
  InputEvent e;
  e.kind = kind, e.a = a, e.b = b, e.on = on, e.x = x, e.y = y, e.z = z, e.name = std::move(name);
  tap()(e);
}

// Excludes both None and Count, so a key that passes indexes the key arrays within 1 .. kKeys - 1.
// Callers test this before using ki().
bool validKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
int ki(KeyCode k) { return static_cast<int>(k); }

float keyAxis(KeyCode pos, KeyCode posAlt, KeyCode neg, KeyCode negAlt) {
  const State& s = st();
  float v = 0;
  // Two keys for the same direction count once, and opposite directions cancel: D with RightArrow
  // gives 1, D with LeftArrow gives 0.
  if (s.held[ki(pos)] || s.held[ki(posAlt)]) v += 1;
  if (s.held[ki(neg)] || s.held[ki(negAlt)]) v -= 1;
  return v;
}

float keyboardH() { return keyAxis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A); }
float keyboardV() { return keyAxis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S); }

/// Joystick `joystick` (1-based), or null when no such pad is connected.
Pad* pad(int joystick) {
  auto& pads = st().pads;
  return joystick >= 1 && joystick <= static_cast<int>(pads.size()) ? &pads[joystick - 1] : nullptr;
}

/// Records a press or release, marking the edge when the state changes.
void press(bool& held, bool& down, bool& up, bool now) {
  if (now && !held) down = true;
  if (!now && held) up = true;
  held = now;
}

// Reads the first pad alone. The axis is not range-checked, so callers pass a constant below
// kPadAxes.
float padAxis(int axis) {
  const State& s = st();
  if (s.pads.empty()) return 0.f;
  return s.pads[0].axes[axis];
}

// Moves current towards target by at most kAxisSensitivity * dt, landing exactly on it when within
// one step. On a reversal it restarts from 0: from 0.5 towards -1 with dt 0.1, current becomes 0,
// the step is 0.3 and the result is -0.3.
float glide(float current, float target, float dt) {
  if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;  // snap through 0
  const float step = kAxisSensitivity * dt;
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

void updateSmoothing() {
  State& s = st();
  const double now = Time::unscaledTime();
  // A second call at the same time gets dt 0, so reading several axes in a frame does not speed up
  // the glide. The max keeps dt from going negative if the clock was set back.
  const float dt = s.smoothedAt < 0 ? 0.f : static_cast<float>(std::max(0.0, now - s.smoothedAt));
  s.smoothedAt = now;
  s.smoothH = glide(s.smoothH, keyboardH(), dt);
  s.smoothV = glide(s.smoothV, keyboardV(), dt);
}

}  // namespace

bool Input::GetKey(KeyCode k) { return validKey(k) && st().held[ki(k)]; }
bool Input::GetKeyDown(KeyCode k) { return validKey(k) && st().down[ki(k)]; }
bool Input::GetKeyUp(KeyCode k) { return validKey(k) && st().up[ki(k)]; }

Vec2 Input::mousePosition() { return st().pointer; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kButtons && st().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kButtons && st().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kButtons && st().mouseUp[b]; }

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
Touch Input::GetTouch(int i) {
  const auto& t = st().touches;
  return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}

Vec3 Input::acceleration() { return st().accel; }

float Input::GetAxisRaw(const std::string& name) {
  State& s = st();
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  if (name == "Horizontal") {
    const float k = keyboardH();
    // The pad is consulted when the keys sum to 0, which includes opposite keys held together.
    return k != 0 ? k : padAxis(0);
  }
  if (name == "Vertical") {
    const float k = keyboardV();
    return k != 0 ? k : padAxis(1);
  }
  // The pointer's travel since the last endFrame(), scaled: from x 100 to 130 reads 30 * 0.1 = 3.
  if (name == "Mouse X") return (s.pointer.x - s.pointerLastFrame.x) * kMouseAxisScale;
  if (name == "Mouse Y") return (s.pointer.y - s.pointerLastFrame.y) * kMouseAxisScale;
  return 0.f;
}

float Input::KeyboardAxis(const std::string& name) {
  if (name == "Horizontal") return keyboardH();
  if (name == "Vertical") return keyboardV();
  return 0.f;
}

float Input::GetAxis(const std::string& name) {
  State& s = st();
  // Runs before the override test, so the keyboard glide keeps pace with time even while an
  // override hides it.
  updateSmoothing();
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  // The pad takes over once the keys are up and the glide has run down to 0. Testing the keys as
  // well covers the moment of a fresh press, when smoothH is still 0 and the pad must not show
  // through.
  if (name == "Horizontal") return s.smoothH != 0 || keyboardH() != 0 ? s.smoothH : padAxis(0);
  if (name == "Vertical") return s.smoothV != 0 || keyboardV() != 0 ? s.smoothV : padAxis(1);
  return GetAxisRaw(name);
}

std::vector<std::string> Input::GetJoystickNames() {
  std::vector<std::string> out;
  for (auto& p : st().pads) out.push_back(p.name);
  return out;
}

bool Input::GetJoystickButton(int joystick, int button) {
  const Pad* p = pad(joystick);
  return p && button >= 0 && button < kPadButtons && p->buttons[button];
}

float Input::GetJoystickAxis(int joystick, int axis) {
  const Pad* p = pad(joystick);
  return p && axis >= 0 && axis < kPadAxes ? p->axes[axis] : 0.f;
}

void Input::setKey(KeyCode k, bool held) {
  if (!validKey(k)) return;
  tell(InputEvent::Kind::Key, ki(k), 0, held);
  State& s = st();
  // Must come before press(): if D was held for 0.2 s since the last step, that time adds 0.6
  // towards 1 here. After a release it would count as time with the key up.
  updateSmoothing();  // the glide so far ran with the old keys
  press(s.held[ki(k)], s.down[ki(k)], s.up[ki(k)], held);
}

void Input::setMouseButton(int b, bool held) {
  if (b < 0 || b >= kButtons) return;
  tell(InputEvent::Kind::MouseButton, b, 0, held);
  State& s = st();
  press(s.mouseHeld[b], s.mouseDown[b], s.mouseUp[b], held);
}

void Input::setPointer(Vec2 position, bool held) {
  tell(InputEvent::Kind::Pointer, 0, 0, held, position.x, position.y);
  st().pointer = position;
  // Button 0 shares its state with setMouseButton(0, ...), so either call can press or release it.
  press(st().mouseHeld[0], st().mouseDown[0], st().mouseUp[0], held);
}

void Input::setTouch(int fingerId, Vec2 position, bool down) {
  tell(InputEvent::Kind::Touch, fingerId, 0, down, position.x, position.y);
  // The primary pointer follows from the touch: not told again.
  auto saved = std::move(tap());
  // Puts the tap back on every way out, including the early return below. The pointer move is left
  // unrecorded because playing back the touch makes it again.
  struct Restore {
    std::function<void(const InputEvent&)>& slot;
    std::function<void(const InputEvent&)>& saved;
    ~Restore() { slot = std::move(saved); }
  } restore{tap(), saved};
  State& s = st();
  auto it = std::find_if(s.touches.begin(), s.touches.end(),
                         [&](const Touch& t) { return t.fingerId == fingerId; });
  // Worked out before push_back(), which makes the list non-empty and may invalidate the iterator.
  // The front touch is primary; once endFrame() removes it, the next in the list takes over.
  const bool primary = s.touches.empty() || (it == s.touches.begin());
  if (it == s.touches.end()) {
    // Lifting a finger that is not down changes nothing, and the pointer is left alone too.
    if (!down) return;
    s.touches.push_back({fingerId, position, {0, 0}, TouchPhase::Began});
  } else if (!down) {
    it->phase = TouchPhase::Ended;
    it->deltaPosition = position - it->position;
    it->position = position;
  } else {
    // Adds up over the frame: moves of 3 and 4 pixels give 7. A touch that began this frame keeps
    // its Began phase even if it has moved, so readers do not miss the start.
    it->deltaPosition += position - it->position;
    if (it->phase != TouchPhase::Began)
      it->phase = it->deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
    it->position = position;
  }
  if (primary) setPointer(position, down);
}

void Input::setAcceleration(Vec3 g) {
  tell(InputEvent::Kind::Accel, 0, 0, false, g.x, g.y, g.z);
  st().accel = g;
}

void Input::setJoysticks(std::vector<std::string> names) {
  State& s = st();
  // Done before the tap is told and the pads are sized, so recorded names and joystick numbers
  // agree with the stored list.
  std::erase(names, std::string{});
  if (tap()) {
    InputEvent e;
    e.kind = InputEvent::Kind::Joysticks;
    e.names = names;
    tap()(e);
  }
  // Pads are matched by position: a slot that remains keeps its buttons and axes, and an added one
  // starts released and centred.
  s.pads.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) s.pads[i].name = names[i];
}

void Input::setJoystickButton(int joystick, int button, bool held) {
  tell(InputEvent::Kind::JoyButton, joystick, button, held);
  if (Pad* p = pad(joystick); p && button >= 0 && button < kPadButtons) p->buttons[button] = held;
}

void Input::setJoystickAxis(int joystick, int axis, float value) {
  // The tap gets the value as passed; clamping to -1..1 happens on storing, and again on playback.
  tell(InputEvent::Kind::JoyAxis, joystick, axis, false, value);
  if (Pad* p = pad(joystick); p && axis >= 0 && axis < kPadAxes) p->axes[axis] = std::clamp(value, -1.f, 1.f);
}

void Input::setAxisOverride(const std::string& name, float value) {
  tell(InputEvent::Kind::AxisOverride, 0, 0, false, value, 0, 0, name);
  // NaN is not equal even to itself, so it needs isnan(). Other values are stored unclamped.
  if (std::isnan(value))
    st().overrides.erase(name);
  else
    st().overrides[name] = value;
}

void Input::endFrame() {
  State& s = st();
  s.down.fill(false);
  s.up.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.pointerLastFrame = s.pointer;
  // Lifted touches stay listed until here, which gives readers the rest of the frame to see Ended.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s.touches) {
    t.deltaPosition = {0, 0};
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
  }
}

void Input::reset() {
  // A fresh State also puts smoothedAt back to -1, so the next glide does not count the time
  // before the reset.
  cursorLocked = false; st() = State{}; }

void Input::setTap(std::function<void(const InputEvent&)> t) { tap() = std::move(t); }

// Goes through the ordinary writer calls, so their checks apply and a tap that is set sees
// played-back events too.
void Input::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::Key: setKey(static_cast<KeyCode>(e.a), e.on); break;
    case K::Pointer: setPointer({e.x, e.y}, e.on); break;
    case K::MouseButton: setMouseButton(e.a, e.on); break;
    case K::Touch: setTouch(e.a, {e.x, e.y}, e.on); break;
    case K::Accel: setAcceleration({e.x, e.y, e.z}); break;
    case K::Joysticks: setJoysticks(e.names); break;
    case K::JoyButton: setJoystickButton(e.a, e.b, e.on); break;
    case K::JoyAxis: setJoystickAxis(e.a, e.b, e.x); break;
    case K::AxisOverride: setAxisOverride(e.name, e.x); break;
  }
}

}  // namespace cb
