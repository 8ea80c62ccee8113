/*
 * Measures loudness, spectral centroid and pitch over a stretch of interleaved stereo samples. The
 * three functions are independent and keep no state; `first` and `count` are in frames, and a
 * stretch running past the end is cut there. An empty stretch gives zeros, as does one too short
 * for the centroid or pitch analysis.
 */
#include "platform/audio/AudioMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cb {

Loudness measureLoudness(const std::vector<int16_t>& s, size_t first, size_t count) {
  Loudness m;
  const size_t end = std::min(s.size() / 2, first + count);
  if (end <= first) return m;
  double l = 0, r = 0;
  for (size_t f = first; f < end; ++f) {
    const double a = s[2 * f] / 32768.0, b = s[2 * f + 1] / 32768.0;
    l += a * a;
    r += b * b;
    m.peak = std::max(m.peak, static_cast<float>(std::max(std::abs(a), std::abs(b))));
  }
  const double n = static_cast<double>(end - first);
  m.rmsLeft = static_cast<float>(std::sqrt(l / n));
  m.rmsRight = static_cast<float>(std::sqrt(r / n));
  // Averages the power of both channels: a steady 0.5 on the left with a silent right gives 0.5
  // and 0, and about 0.354 here.
  m.rms = static_cast<float>(std::sqrt((l + r) / (2 * n)));
  return m;
}

float measureCentroid(const std::vector<int16_t>& s, size_t first, size_t count, int rate) {
  const size_t end = std::min(s.size() / 2, first + count);
  if (end <= first || rate <= 0) return 0.f;
  // 2048 points decimated to about 11 kHz, Hann window.
  const int step = std::max(1, rate / 11025);
  const float fs = static_cast<float>(rate) / step;
  constexpr int kN = 2048;
  std::vector<float> x;
  float lp = 0;
  for (size_t f = first; f < end && x.size() < kN; ++f) {
    // Mixes to mono in -1..1 and smooths. The filter runs on every frame, though only each step-th
    // is kept, to damp the high frequencies that would fold back as false low ones.
    lp += 0.5f * ((s[2 * f] + s[2 * f + 1]) / 65536.f - lp);
    if ((f - first) % static_cast<size_t>(step) == 0) x.push_back(lp);
  }
  const int n = static_cast<int>(x.size());
  if (n < 256) return 0.f;
  for (int i = 0; i < n; ++i) x[i] *= 0.5f - 0.5f * std::cos(6.2831853f * i / (n - 1));
  // Radix-2 FFT of the window, zero-padded to a power of two.
  int size = 1;
  while (size < n) size <<= 1;
  std::vector<std::complex<double>> a(static_cast<size_t>(size));
  for (int i = 0; i < n; ++i) a[i] = x[i];
  // Puts the input in bit-reversed order for the in-place passes below: with 8 points, index 1
  // (001) trades with 4 (100). Testing i < j swaps each pair once.
  for (int i = 1, j = 0; i < size; ++i) {
    int bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins pairs of half-length transforms into one of `len` points, so the shorter ones
  // must be finished first.
  for (int len = 2; len <= size; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -6.283185307179586 / len);
    for (int i = 0; i < size; i += len) {
      std::complex<double> wk = 1.0;
      for (int k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  double num = 0, den = 0;
  // Averages bin frequencies weighted by power. Bin 0 is a constant offset, not sound, and is left
  // out; the upper half only mirrors the lower for real input.
  for (int k = 1; k < size / 2; ++k) {
    const double p = std::norm(a[k]);
    num += p * (k * fs / size);
    den += p;
  }
  return den > 0 ? static_cast<float>(num / den) : 0.f;
}

float measurePitch(const std::vector<int16_t>& s, size_t first, size_t count, int rate, float* clarity) {
  if (clarity) *clarity = 0;
  const size_t end = std::min(s.size() / 2, first + count);
  if (end <= first || rate <= 0) return 0.f;
  // Mono, low-passed and decimated to about 5.5 kHz (pitch lives well below).
  const int step = std::max(1, rate / 5512);
  const float fs = static_cast<float>(rate) / step;
  std::vector<float> x;
  float lp = 0;
  for (size_t f = first; f < end; ++f) {
    lp += 0.35f * ((s[2 * f] + s[2 * f + 1]) / 65536.f - lp);
    if ((f - first) % static_cast<size_t>(step) == 0) x.push_back(lp);
  }
  // The lags bound the pitch to about 20 to 500 Hz: at 44100 Hz, fs is 5512.5 and they run from 11
  // to 275.
  const int minLag = std::max(2, static_cast<int>(fs / 500.f));
  const int maxLag = static_cast<int>(fs / 20.f);
  // Holding back maxLag points lets each lag compare the same number of pairs without x[i + lag]
  // running off the end.
  const int n = static_cast<int>(x.size()) - maxLag;
  if (n < maxLag) return 0.f;
  std::vector<float> r(static_cast<size_t>(maxLag + 1), 0.f);
  double e0 = 0;
  for (int i = 0; i < n; ++i) e0 += double(x[i]) * x[i];
  float best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double c = 0, e1 = 0;
    for (int i = 0; i < n; ++i) {
      c += double(x[i]) * x[i + lag];
      e1 += double(x[i + lag]) * x[i + lag];
    }
    // Dividing by both energies makes the result independent of level; 1 is a perfect repeat.
    r[lag] = e0 > 0 && e1 > 0 ? static_cast<float>(c / std::sqrt(e0 * e1)) : 0.f;
    best = std::max(best, r[lag]);
  }
  if (best < 0.3f) return 0.f;
  // A tone repeats at multiples of its period too: 100 Hz peaks near lags 55, 110 and 165. Taking
  // the shortest strong one avoids reporting an octave too low.
  for (int lag = minLag + 1; lag < maxLag; ++lag) {
    // The first peak near the best: a local maximum within 10 % of it.
    if (r[lag] >= 0.9f * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Parabolic interpolation of the peak for a finer period.
      const float a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const float den = a - 2 * b + c;
      // With a 0.8, b 0.9 and c 0.86 the shift is about 0.21 towards c, so lag 55 becomes 55.21,
      // about 99.8 Hz.
      const float shift = std::abs(den) > 1e-9f ? 0.5f * (a - c) / den : 0.f;
      if (clarity) *clarity = b;
      return fs / (static_cast<float>(lag) + shift);
    }
  }
  return 0.f;
}

}  // namespace cb
