/*
 * Answers time queries from the running engine's clock, or from a constant default clock when
 * there is no engine. During a fixed step, deltaTime() and time() switch to the fixed values, so
 * game code can call them from either kind of update.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace cb {
namespace {
const Clock kIdle{};
const Clock& clock() {
  Engine* e = Engine::tryGet();
  return e ? e->clock() : kIdle;
}
}  // namespace

float Time::deltaTime() {
  const Clock& c = clock();
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
double Time::time() {
  const Clock& c = clock();
  return c.inFixedStep ? c.fixedTime : c.time;
}
double Time::unscaledTime() { return clock().unscaledTime; }
double Time::realtimeSinceStartup() { return clock().unscaledTime; }
float Time::timeScale() { return clock().timeScale; }
void Time::setTimeScale(float s) {
  // Negative scales become 0, so scaled time cannot run backwards; without an engine the call does
  // nothing.
  if (Engine* e = Engine::tryGet()) e->clock().timeScale = std::max(0.f, s);
}
int64_t Time::frameCount() { return clock().frameCount; }

}  // namespace cb
