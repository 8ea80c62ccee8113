/*
 * Records the engine's mix for sound tests. The constructor puts the static listener in a known
 * state and hooks the capture into the engine; record() replaces what was captured, and the
 * measuring methods read its tail.
 */
#include "tests/support/SoundFixture.h"

#include "platform/audio/AudioSource.h"

namespace cb::test {

SoundTest::SoundTest() {
  AudioListener::follow = nullptr;  // no camera lookup: the listener stays put
  AudioListener::position = {0, 0, 0};
  AudioListener::rotation = Quat(1, 0, 0, 0);
  AudioListener::velocity = {0, 0, 0};
  AudioListener::pause = false;
  AudioListener::volume = AudioListener::effectsVolume = AudioListener::musicVolume = 1.f;
  engine->addSystem(&capture);
}

SoundTest::~SoundTest() {
  // The capture is destroyed before the base class and its engine, so it has to leave the engine
  // here.
  engine->removeSystem(&capture);
  AudioListener::volume = AudioListener::effectsVolume = AudioListener::musicVolume = 1.f;
  AudioListener::pause = false;
}

const std::vector<int16_t>& SoundTest::record(double seconds) {
  capture.clear();
  advance(seconds, 1.0 / 60.0);
  return capture.samples();
}

Loudness SoundTest::loudnessOfLast(double seconds) const {
  const size_t n = static_cast<size_t>(seconds * capture.rate());
  const size_t frames = capture.frames();
  // The subtraction is unsigned: a window longer than the capture must start at frame 0, not wrap.
  return measureLoudness(capture.samples(), frames > n ? frames - n : 0, n);
}

float SoundTest::pitchOfLast(double seconds) const {
  const size_t n = static_cast<size_t>(seconds * capture.rate());
  const size_t frames = capture.frames();
  return measurePitch(capture.samples(), frames > n ? frames - n : 0, n, capture.rate());
}

}  // namespace cb::test
