// The desktop mixer: voices sum with their gains, end with their clips, and
// follow the sources' clocks.
#include <gtest/gtest.h>

#include "platform/audio/SdlAudio.h"

namespace cb {
namespace {

AudioClipRef level(int16_t value, float seconds, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->channels = 1;
  c->samples.assign(static_cast<size_t>(seconds * rate), value);
  return c;
}

std::vector<int16_t> mixFrames(SdlAudio& a, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  a.mix(out.data(), frames);
  return out;
}

TEST(SdlMixer, VoicesSumWithGainAndClip) {
  SdlAudio a;  // not opened: mixing needs no device
  a.setVoices({{1, {level(8000, 1, 44100), 0, 0.5f, 1, false}}, {2, {level(4000, 1, 44100), 0, 1.f, 1, false}}});
  auto out = mixFrames(a, 64);
  EXPECT_NEAR(out[0], 8000, 2);  // 4000 + 4000, both channels
  EXPECT_NEAR(out[1], 8000, 2);
  a.setVoices({{3, {level(30000, 1, 44100), 0, 1, 1, false}}, {4, {level(30000, 1, 44100), 0, 1, 1, false}}});
  out = mixFrames(a, 8);
  EXPECT_EQ(out[0], 32767);  // clipped, not wrapped round
}

TEST(SdlMixer, ShortClipFallsSilentAndLoopingOneWraps) {
  SdlAudio a;
  const int rate = a.sampleRate();
  a.setVoices({{1, {level(1000, 0.01f, rate), 0, 1, 1, false}}});
  auto out = mixFrames(a, rate / 50);  // 20 ms
  EXPECT_NEAR(out[2 * (rate / 200)], 1000, 2);   // at 5 ms
  EXPECT_EQ(out[2 * (rate / 50 - 1)], 0);        // after the end
  a.setVoices({{2, {level(1000, 0.01f, rate), 0, 1, 1, true}}});
  out = mixFrames(a, rate / 50);
  EXPECT_NEAR(out[2 * (rate / 50 - 1)], 1000, 2);
}

TEST(SdlMixer, CursorJumpsOnlyWhenTheSourceClockDisagrees) {
  SdlAudio a;
  const int rate = a.sampleRate();
  // First half quiet, second half loud: the output tells where the cursor is.
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->samples.assign(static_cast<size_t>(rate), 0);
  std::fill(clip->samples.begin() + rate / 2, clip->samples.end(), 5000);
  a.setVoices({{7, {clip, 0.0, 1, 1, false}}});
  mixFrames(a, rate / 10);
  // The source reports 0.11 s after the mixer played 0.10 s: close, keep going.
  a.setVoices({{7, {clip, 0.11, 1, 1, false}}});
  EXPECT_EQ(mixFrames(a, 1)[0], 0);
  // A restart far into the clip moves the cursor there.
  a.setVoices({{7, {clip, 0.6, 1, 1, false}}});
  EXPECT_NEAR(mixFrames(a, 1)[0], 5000, 2);
}

}  // namespace
}  // namespace cb
