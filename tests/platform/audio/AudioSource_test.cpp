// The clock-driven audio back end: is-playing lasts exactly as long as the
// clip would sound, on the real clock, minding the listener's pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioSource.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Plays generated clips on an AudioSource while stepping the clock, and watches when isPlaying
// changes; the WAV tests feed bytes to AudioClip::fromWav without an engine. A tone's length is
// its sample count over its rate, so 0.5 s at 1000 Hz is 500 samples. Playback advances in 0.02 s
// steps, which is why the checks keep about one step of margin around a clip's end.
// AudioListener::pause is static and outlives a test, so the fixture clears it before and after.
AudioClipRef tone(float seconds, int rate = 1000) {
  auto c = std::make_shared<AudioClip>();
  c->name = "tone";
  c->sampleRate = rate;
  c->channels = 1;
  c->samples.assign(static_cast<size_t>(seconds * rate), 1000);
  return c;
}

class AudioTest : public EngineTest {
 protected:
  AudioTest() {
    AudioListener::pause = false;
    source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    frames(1);
  }
  ~AudioTest() override { AudioListener::pause = false; }
  AudioSource* source;
};

TEST_F(AudioTest, PlayEndsWhenTheClipWouldHaveEnded) {
  source->clip = tone(0.5f);
  source->Play();
  // 0.48 s and then 0.52 s in total bracket the clip's end by one step on either side.
  advance(0.48, 0.02);
  EXPECT_TRUE(source->isPlaying());
  advance(0.04, 0.02);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingAndWrapsItsTime) {
  source->clip = tone(0.5f);
  source->loop = true;
  source->Play();
  advance(1.2, 0.02);
  EXPECT_TRUE(source->isPlaying());
  // 1.2 s is two full passes of 0.5 s plus 0.2 s; the tolerance is just over one step.
  EXPECT_NEAR(source->time(), 0.2f, 0.021f);
}

TEST_F(AudioTest, RealClockRunsWhileGameTimeIsFrozen) {
  Time::setTimeScale(0.f);
  source->PlayOneShot(tone(0.3f));
  advance(0.2, 0.02);
  EXPECT_TRUE(source->isPlaying());
  advance(0.12, 0.02);
  EXPECT_FALSE(source->isPlaying());
  // The fixture does not restore the time scale, so the test does it itself.
  Time::setTimeScale(1.f);
}

TEST_F(AudioTest, ListenerPauseHoldsSourcesExceptThoseIgnoringIt) {
  auto* menu = GameObject::Create("Menu")->AddComponent<AudioSource>();
  menu->ignoreListenerPause = true;
  frames(1);
  // Both sources share one clip object, yet each must keep its own play position.
  source->clip = menu->clip = tone(0.4f);
  source->Play();
  menu->Play();
  AudioListener::pause = true;
  advance(1.0, 0.02);
  EXPECT_TRUE(source->isPlaying());  // held, not finished
  EXPECT_FALSE(menu->isPlaying());
  AudioListener::pause = false;
  // The whole 0.4 s clip plus one step, enough even if none of it had sounded before the pause.
  advance(0.42, 0.02);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndStopClearsThem) {
  source->PlayOneShot(tone(0.2f));
  source->PlayOneShot(tone(0.6f));
  advance(0.3, 0.02);
  EXPECT_TRUE(source->isPlaying());
  // The 0.2 s shot has ended and left the list; the 0.6 s one has 0.3 s to go.
  EXPECT_EQ(source->oneShots().size(), 1u);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST(WavFiles, OnlySixteenBitPcmIsAccepted) {
  // Builds a mono 8000 Hz file in memory with a 44-byte header; the RIFF size leaves out its own
  // first 8 bytes, hence 36 + dataBytes. Integers are copied in the host's byte order, so this
  // relies on a little-endian machine.
  auto wav = [](uint16_t format, uint16_t bits, uint32_t dataBytes) {
    std::vector<uint8_t> b;
    auto put = [&](const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4), u32(36 + dataBytes), put("WAVE", 4);
    put("fmt ", 4), u32(16), u16(format), u16(1), u32(8000), u32(16000), u16(2), u16(bits);
    put("data", 4), u32(dataBytes);
    b.resize(b.size() + dataBytes, 0);
    return b;
  };
  auto ok = AudioClip::fromWav("a", wav(1, 16, 8000));
  ASSERT_TRUE(ok);
  // 8000 bytes are 4000 samples, half a second at 8000 Hz.
  EXPECT_FLOAT_EQ(ok->length(), 0.5f);
  EXPECT_FALSE(AudioClip::fromWav("b", wav(3, 32, 8000)));  // float samples
  EXPECT_FALSE(AudioClip::fromWav("c", wav(1, 8, 8000)));
  auto truncated = wav(1, 16, 8000);
  // Cuts the file inside the fmt chunk, before the bit depth and the data.
  truncated.resize(30);
  EXPECT_FALSE(AudioClip::fromWav("d", truncated));
}

TEST(WavFiles, EveryShippedSoundLoads) {
  const char* assets = std::getenv("CITYBUS_ASSETS");
  ASSERT_NE(assets, nullptr) << "tests run with CITYBUS_ASSETS set";
  const auto dir = std::filesystem::path(assets) / "sounds";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".wav") continue;
    std::ifstream in(e.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = AudioClip::fromWav(e.path().stem().string(), bytes);
    ASSERT_TRUE(clip) << e.path();
    EXPECT_GT(clip->length(), 0.02f) << e.path();
    ++n;
  }
  // Without a minimum count, a folder with no WAV files would pass.
  EXPECT_GE(n, 10);
}

}  // namespace
}  // namespace cb::test
