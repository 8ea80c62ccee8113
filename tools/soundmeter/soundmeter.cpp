// soundmeter: what a recorded mix does over time. Reads a 16-bit PCM WAV
// file (a --audio-capture or SDL disk-driver recording) and prints, per
// window, the RMS level of each channel, the peak and the pitch measure
// (fundamental by autocorrelation); then the spread of the pitch measure
// over the windows where it is clear, and the largest peak.
//
//   soundmeter FILE [--window S] [--from S] [--to S]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMeasure.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soundmeter FILE.wav [--window S] [--from S] [--to S]\n");
    return 2;
  }
  double window = 1.0, from = 0.0, to = 1e9;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string f = argv[i];
    const double v = std::atof(argv[i + 1]);
    if (f == "--window" && v > 0.05) window = v;
    else if (f == "--from") from = v;
    else if (f == "--to") to = v;
    else {
      std::fprintf(stderr, "soundmeter: unknown option %s\n", f.c_str());
      return 2;
    }
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = in || !bytes.empty() ? cb::AudioClip::fromWav(argv[1], bytes) : nullptr;
  if (!clip) {
    std::fprintf(stderr, "soundmeter: %s is missing or not a 16-bit PCM WAV file\n", argv[1]);
    return 1;
  }
  std::vector<int16_t> stereo;
  if (clip->channels == 2) {
    stereo = clip->samples;
  } else {
    for (size_t i = 0; i < clip->samples.size(); i += static_cast<size_t>(clip->channels))
      stereo.insert(stereo.end(), {clip->samples[i], clip->samples[i]});
  }
  const int rate = clip->sampleRate;
  const auto win = static_cast<size_t>(window * rate);
  std::printf("   time   rms_l   rms_r    peak   pitch_hz  clarity  centroid_hz\n");
  std::vector<float> pitches, centroids;
  float peak = 0;
  for (size_t at = static_cast<size_t>(from * rate); at + win <= stereo.size() / 2 && at < to * rate; at += win) {
    const cb::Loudness l = cb::measureLoudness(stereo, at, win);
    float clarity = 0;
    const float p = cb::measurePitch(stereo, at, std::min<size_t>(win, static_cast<size_t>(rate / 2)), rate, &clarity);
    const float c = cb::measureCentroid(stereo, at, win, rate);
    std::printf("%7.1f  %6.4f  %6.4f  %6.4f  %9.1f  %7.2f  %11.0f\n", static_cast<double>(at) / rate, l.rmsLeft,
                l.rmsRight, l.peak, p, clarity, c);
    if (c > 0) centroids.push_back(c);
    if (p > 0 && clarity >= 0.5f) pitches.push_back(p);
    peak = std::max(peak, l.peak);
  }
  if (!pitches.empty()) {
    std::sort(pitches.begin(), pitches.end());
    // 10th and 90th percentiles, so a stray window does not make the spread.
    const float lo = pitches[pitches.size() / 10], hi = pitches[pitches.size() * 9 / 10];
    std::printf("pitch measure: %zu clear windows, p10 %.1f Hz, p90 %.1f Hz, spread %.2fx\n", pitches.size(), lo, hi,
                lo > 0 ? hi / lo : 0.f);
  } else {
    std::printf("pitch measure: no clear window\n");
  }
  if (!centroids.empty()) {
    std::sort(centroids.begin(), centroids.end());
    const float lo = centroids[centroids.size() / 10], hi = centroids[centroids.size() * 9 / 10];
    std::printf("centroid: p10 %.0f Hz, p90 %.0f Hz, spread %.2fx\n", lo, hi, lo > 0 ? hi / lo : 0.f);
  }
  std::printf("largest peak %.4f of full scale (%s)\n", peak, peak >= 0.999f ? "clips" : "no clipping");
  return 0;
}
