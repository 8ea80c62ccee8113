#pragma once
// An engine that records what it sounds like: the offline capture of the
// real mix, a listener at the origin facing +Z, every switch on.
#include <memory>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioMeasure.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

class SoundTest : public EngineTest {
 protected:
  SoundTest();
  ~SoundTest() override;

  /// Clears the capture, runs `seconds` of 1/60 s frames and returns what was heard.
  const std::vector<int16_t>& record(double seconds);
  /// Loudness and pitch of the last `seconds` of the capture.
  Loudness loudnessOfLast(double seconds) const;
  float pitchOfLast(double seconds) const;

  AudioCapture capture;
};

}  // namespace cb::test
