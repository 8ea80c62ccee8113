/*
 * Accumulates the mix in memory and serialises it as WAV. Each afterUpdate hands the current
 * voices to the mixer first, then appends as many frames as the elapsed time calls for; writeWav
 * later passes the whole buffer through wavBytes.
 */
#include "platform/audio/AudioCapture.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/Time.h"

namespace cb {

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  tag("data");
  u32(data);
  const size_t at = b.size();
  b.resize(at + data);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<uint16_t>(samples[i]);
    b[at + 2 * i] = static_cast<uint8_t>(v);
    b[at + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  return b;
}

void AudioCapture::afterUpdate() {
  mixer_.setVoices(collectVoices());
  owed_ += Time::unscaledDeltaTime() * static_cast<double>(mixer_.rate());
  // Only whole frames can be rendered; the fraction stays owed. At 44100 Hz a 1/144 s update owes
  // 306.25 frames: 306 are rendered, and every fourth update renders 307.
  const auto n = static_cast<int>(std::floor(owed_));
  if (n <= 0) return;
  owed_ -= n;
  const size_t at = samples_.size();
  samples_.resize(at + static_cast<size_t>(n) * 2);
  mixer_.render(samples_.data() + at, n);
}

bool AudioCapture::writeWav(const std::filesystem::path& file, std::string& error) const {
  const auto bytes = wavBytes(samples_, 2, mixer_.rate());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a write that fails only now still shows in the check
  // below.
  if (out) out.close();
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace cb
