#pragma once
// The game clock. Scaled time stops while the time scale is 0 (instruction
// panels, finished levels); real time always runs. Physics and FixedUpdate run
// in fixed steps of `fixedDeltaTime` of scaled time.
#include <cstdint>

namespace cb {

struct Clock {
  float timeScale = 1.f;
  float fixedDeltaTime = 0.02f;   ///< seconds of scaled time per physics step
  float maximumDeltaTime = 0.3333f;  ///< longest frame the fixed steps catch up on
  float deltaTime = 0.f;          ///< scaled seconds of this frame
  float unscaledDeltaTime = 0.f;  ///< real seconds of this frame
  double time = 0;                ///< scaled seconds since start
  double unscaledTime = 0;        ///< real seconds since start, frame-stamped
  double fixedTime = 0;           ///< scaled time of the last fixed step
  int64_t frameCount = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0;
};

/// Reads the clock of the running engine (safe defaults when none runs).
class Time {
 public:
  static float deltaTime();  ///< fixed step length inside FixedUpdate
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static float timeScale();
  static void setTimeScale(float s);
  static int64_t frameCount();
};

}  // namespace cb
