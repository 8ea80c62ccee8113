/*
 * Each tap is measured only against the one before it, so a run can go on for any length while no
 * single gap exceeds the limit.
 */
#include "session/TapDetector.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"

namespace cb {

void TapDetector::OnButtonTap() {
  const float t = static_cast<float>(Time::time());
  if (t - lastTapTime > 0.5f) {
    tapCount = 1;
  } else {
    // A gap of exactly 0.5 s still continues the run.
    tapCount += 1;
    if (tapCount > 4) spdlog::info("Five continuous taps detected!");
  }
  lastTapTime = t;
}

void TapDetector::describe(TypeBuilder<TapDetector>& d) {
  d.field("tapTimeThreshold", &TapDetector::tapTimeThreshold, "seconds between quick taps");
  d.method("OnButtonTap", &TapDetector::OnButtonTap);
}

}  // namespace cb
