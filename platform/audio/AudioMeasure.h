#pragma once
// Measures of recorded sound, for tests and the sound report: loudness
// (RMS, peak) per channel, and a pitch measure — the fundamental found by
// normalised autocorrelation (20..500 Hz), the shortest period whose match
// is within 10 % of the best, so a strong second harmonic does not halve it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cb {

struct Loudness {
  float rmsLeft = 0, rmsRight = 0, rms = 0;  ///< 0..1 of full scale
  float peak = 0;                            ///< largest |sample|, 0..1
};

/// Frames [first, first + count) of interleaved stereo 16-bit samples.
Loudness measureLoudness(const std::vector<int16_t>& stereo, size_t first, size_t count);

/// Fundamental in Hz of frames [first, first + count) (mono sum), 0 when no
/// period matches well (`clarity` receives the match, 0..1).
float measurePitch(const std::vector<int16_t>& stereo, size_t first, size_t count, int rate,
                   float* clarity = nullptr);

/// Spectral centroid in Hz of frames [first, first + count) (mono sum, up to
/// about 5 kHz): where the sound's energy sits, a second pitch measure.
float measureCentroid(const std::vector<int16_t>& stereo, size_t first, size_t count, int rate);

}  // namespace cb
