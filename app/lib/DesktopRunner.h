#pragma once
// Runs the game in a window: SDL2 window and OpenGL 3.3 context, the scene
// drawn by the GL renderer, the UI painted with Dear ImGui, the SDL mixer,
// keyboard, mouse, touches and game controllers into Input.
#include <optional>
#include <ostream>
#include <string>

#include "app/lib/AppOptions.h"

namespace cb {

struct Replay;

/// The exit code of a windowed run, or nullopt (with the reason in `whyNot`)
/// when no window can be made here, so the caller can run headless instead.
/// With `replay`: plays it back at the pace it was recorded (the window's own
/// keys and mouse are not the game's input then; Escape or closing the window
/// stops it) and ends with its state check.
std::optional<int> runDesktop(const AppOptions& opt, std::ostream& out, std::string& whyNot,
                              const Replay* replay = nullptr);

/// Why this machine has no display to open a window on, or empty when it has
/// one (DISPLAY / WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen).
std::string missingDisplay();

}  // namespace cb
