#pragma once
// The first SDL game controller: left stick X steers, the right trigger (or
// A) accelerates, the left trigger (or B) brakes.
#include <string>

namespace cb::remote_client {

struct PadState {
  bool present = false;
  float steer = 0.f;  ///< -1 .. 1 after a 0.15 dead zone
  bool accelerate = false;
  bool brake = false;
};

class GamePad {
 public:
  /// Starts SDL's game-controller subsystem; false with a reason when it cannot.
  bool open(std::string& error);
  ~GamePad();
  /// Handles SDL's events and reads the first controller.
  PadState read();

 private:
  bool started_ = false;
  void* pad_ = nullptr;
};

}  // namespace cb::remote_client
