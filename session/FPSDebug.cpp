#include "session/FPSDebug.h"

#include <fmt/format.h>

#include <cfenv>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {
// 1 / a smoothed frame time, kept finite: before the first timed frame (and
// while frozen long enough to underflow) there is no rate to show.
double rateOf(float dt) { return dt > 1e-6f ? 1.0 / dt : 0.0; }
}  // namespace

std::string formatHashDotHash(double v) {
  if (!std::isfinite(v)) return "0";
  const double r = std::round(std::fabs(v) * 10.0) / 10.0;
  if (r == 0.0) return "";
  std::string s = fmt::format("{:.1f}", r);
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return (v < 0 ? "-" : "") + s;
}

std::string FPSDebug::msfText(float f) {
  const double ms = f > 0.f ? 1000.0 / f : 0.0;
  // Rounded to the nearest whole number, halves to even (the default FP rounding mode).
  const long rounded = std::lrint(static_cast<double>(f));
  return fmt::format("{} msf\n({} FPS)", formatHashDotHash(ms), rounded);
}

void FPSDebug::Awake() {
  if (FPSDebug* other = instanceRef.get(); other && other != this) {
    DestroyImmediate(&gameObject());
    return;
  }
  instanceRef = this;
}

void FPSDebug::Update() {
  deltaTime += (Time::deltaTime() - deltaTime) * 0.1f;
  if (Text* t = fpsText.get()) t->text = std::to_string(static_cast<long long>(std::ceil(rateOf(deltaTime))));
  fps_timer = 0.f;
}

void FPSDebug::LateUpdate() {
  Text* t = MsText_.get();
  if (!t) return;
  const float real = Time::unscaledDeltaTime();
  if (update_timer <= 0.f) {
    update_timer = 1.f;
    fps = real > 0.f ? 1.f / real : 0.f;
    fps_s = msfText(fps);
    t->text = fps_s;
  } else {
    update_timer -= real;
  }
}

void FPSDebug::describe(TypeBuilder<FPSDebug>& d) {
  d.field("MsText_", &FPSDebug::MsText_, "milliseconds per frame and frames per second");
  d.field("fpsText", &FPSDebug::fpsText, "smoothed frames per second");
}

void FpsMs::Update() {
  deltaTime += (Time::deltaTime() - deltaTime) * 0.1f;
  // "{0:0.}": a whole number, halves away from zero.
  if (Text* t = FPS.get()) t->text = fmt::format("{} fps", static_cast<long long>(std::round(rateOf(deltaTime))));
}

void FpsMs::describe(TypeBuilder<FpsMs>& d) {
  d.field("FPS", &FpsMs::FPS, "smoothed frames per second");
  d.field("MS", &FpsMs::MS, "not written");
}

}  // namespace cb
