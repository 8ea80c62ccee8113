// A career level as it sounds: the real program's autopilot plays level 0
// headless and records the mix (--audio-capture); the recording's pitch and
// loudness follow the bus from idle to driving and back, the brake and door
// hiss stand out at the stop, and nothing reaches full scale.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMeasure.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

float spread(std::vector<float> v) {
  if (v.size() < 10) return 0.f;
  std::sort(v.begin(), v.end());
  const float lo = v[v.size() / 10], hi = v[v.size() * 9 / 10];
  return lo > 0 ? hi / lo : 0.f;
}

TEST(SoundRecording, ACareerLevelSoundsLikeTheDrive) {
  const fs::path dir = fs::temp_directory_path() / ("citybus_sound_e2e_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "level0.wav";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                          std::string(CITYBUS_BIN) + " --headless --autopilot --levels 0 --data-dir " + dir.string() +
                          " --audio-capture " + wav.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(wav, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = AudioClip::fromWav("level0", bytes);
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->channels, 2);
  const int rate = clip->sampleRate;
  const size_t frames = clip->samples.size() / 2;
  EXPECT_GT(frames, static_cast<size_t>(60 * rate));  // the level takes over a minute

  std::vector<float> pitch, loud;
  int hissWindows = 0;
  float peak = 0;
  for (size_t at = 0; at + rate <= frames; at += rate) {
    const Loudness l = measureLoudness(clip->samples, at, rate);
    peak = std::max(peak, l.peak);
    if (l.rms < 0.01f) continue;  // the menu before the level
    loud.push_back(l.rms);
    float clarity = 0;
    const float p = measurePitch(clip->samples, at, rate / 2, rate, &clarity);
    if (p > 0 && clarity >= 0.5f) pitch.push_back(p);
  }
  for (size_t at = 0; at + rate / 4 <= frames; at += rate / 4)
    if (measureCentroid(clip->samples, at, rate / 4, rate) > 1000.f) ++hissWindows;
  EXPECT_GE(spread(pitch), 1.3f) << pitch.size() << " clear windows";
  EXPECT_GE(spread(loud), 1.5f);
  EXPECT_GE(hissWindows, 2);  // brakes as the bus comes to rest, the doors at the stop
  EXPECT_LT(peak, 0.95f);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cb
