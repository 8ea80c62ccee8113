// The mix: voices sum with their gains, end with their clips, follow the
// sources' clocks, and the limiter keeps the sum under full scale; music
// ducks under a voice-bus announcement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/Mixer.h"

namespace cb {
namespace {

AudioClipRef level(int16_t value, float seconds, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->channels = 1;
  c->samples.assign(static_cast<size_t>(seconds * rate), value);
  return c;
}

MixVoice clipVoice(AudioClipRef c, double position, float gain, bool loop = false, AudioBus bus = AudioBus::Effects) {
  MixVoice v;
  v.clip = std::move(c);
  v.position = position;
  v.loop = loop;
  v.bus = bus;
  v.left = v.right = gain;
  return v;
}

std::vector<int16_t> mixFrames(Mixer& m, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  m.render(out.data(), frames);
  return out;
}

TEST(Mixer, VoicesSumWithGainAndTheLimiterHoldsTheCeiling) {
  Mixer m;
  m.setVoices({{1, clipVoice(level(8000, 1, 44100), 0, 0.5f)}, {2, clipVoice(level(4000, 1, 44100), 0, 1.f)}});
  auto out = mixFrames(m, 64);
  EXPECT_NEAR(out[0], 8000, 2);  // 4000 + 4000, both channels
  EXPECT_NEAR(out[1], 8000, 2);
  m.setVoices({{3, clipVoice(level(30000, 1, 44100), 0, 1)}, {4, clipVoice(level(30000, 1, 44100), 0, 1)}});
  out = mixFrames(m, 4410);
  const int peak = std::abs(*std::max_element(out.begin(), out.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
  EXPECT_LE(peak, static_cast<int>(m.ceiling * 32767) + 1);  // limited, never clipped or wrapped round
  EXPECT_GT(peak, static_cast<int>(0.8f * m.ceiling * 32767));  // and not simply silenced
  EXPECT_LT(m.limiterGain(), 0.5f);
}

TEST(Mixer, ShortClipFallsSilentAndLoopingOneWraps) {
  Mixer m;
  const int rate = m.rate();
  m.setVoices({{1, clipVoice(level(1000, 0.01f, rate), 0, 1)}});
  auto out = mixFrames(m, rate / 50);  // 20 ms
  EXPECT_NEAR(out[2 * (rate / 200)], 1000, 2);   // at 5 ms
  EXPECT_EQ(out[2 * (rate / 50 - 1)], 0);        // after the end
  m.setVoices({{2, clipVoice(level(1000, 0.01f, rate), 0, 1, true)}});
  out = mixFrames(m, rate / 50);
  EXPECT_NEAR(out[2 * (rate / 50 - 1)], 1000, 2);
}

TEST(Mixer, CursorJumpsOnlyWhenTheSourceClockDisagrees) {
  Mixer m;
  const int rate = m.rate();
  // First half quiet, second half loud: the output tells where the cursor is.
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->samples.assign(static_cast<size_t>(rate), 0);
  std::fill(clip->samples.begin() + rate / 2, clip->samples.end(), 5000);
  m.setVoices({{7, clipVoice(clip, 0.0, 1)}});
  mixFrames(m, rate / 10);
  // The source reports 0.11 s after the mixer played 0.10 s: close, keep going.
  m.setVoices({{7, clipVoice(clip, 0.11, 1)}});
  EXPECT_EQ(mixFrames(m, 1)[0], 0);
  // A restart far into the clip moves the cursor there.
  m.setVoices({{7, clipVoice(clip, 0.6, 1)}});
  EXPECT_NEAR(mixFrames(m, 1)[0], 5000, 2);
}

TEST(Mixer, MusicDucksWhileAnAnnouncementPlaysAndComesBack) {
  Mixer m;
  const int rate = m.rate();
  auto music = clipVoice(level(4000, 5, rate), 0, 1, true, AudioBus::Music);
  auto voice = clipVoice(level(0, 5, rate), 0, 1, true, AudioBus::Voice);  // silent: only the duck shows
  m.setVoices({{1, music}});
  EXPECT_NEAR(mixFrames(m, rate / 10)[0], 4000, 2);
  m.setVoices({{1, music}, {2, voice}});
  for (int i = 0; i < 5; ++i) mixFrames(m, rate / 10);
  EXPECT_NEAR(mixFrames(m, 16)[0], 4000 * m.musicUnderVoice, 40);
  m.setVoices({{1, music}});
  for (int i = 0; i < 10; ++i) mixFrames(m, rate / 10);
  EXPECT_NEAR(mixFrames(m, 16)[0], 4000, 2);
}

}  // namespace
}  // namespace cb
