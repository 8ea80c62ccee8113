/*
 * Polls one SDL game controller and reduces it to a steering value and two pedal flags. Until
 * open() has succeeded, read() returns the default state. After that each read() drains SDL's
 * events, looks for a pad if none is open and samples it, so pads can come and go between calls.
 */
#include "tools/citybus-remote/GamePad.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace cb::remote_client {

bool GamePad::open(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays ours
  if (SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  started_ = true;
  return true;
}

GamePad::~GamePad() {
  if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
  if (started_) SDL_Quit();
}

PadState GamePad::read() {
  PadState s;
  if (!started_) return s;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_CONTROLLERDEVICEREMOVED && pad_) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
      pad_ = nullptr;
    }
  }
  if (!pad_)
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
      if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
  auto* pad = static_cast<SDL_GameController*>(pad_);
  if (!pad) return s;
  s.present = true;
  const float x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.f;
  const float dead = 0.15f;
  // Rescales what lies beyond the dead zone, so steering grows from 0 instead of jumping to 0.15:
  // x = 0.575 gives 0.425 / 0.85 = 0.5.
  s.steer = std::fabs(x) <= dead ? 0.f : std::copysign((std::fabs(x) - dead) / (1 - dead), x);
  // The axis goes down to -32768, which lands just below -1.
  s.steer = std::fmax(-1.f, std::fmin(1.f, s.steer));
  s.accelerate = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 10000 ||
                 SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
  s.brake = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 10000 ||
            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
  return s;
}

}  // namespace cb::remote_client
