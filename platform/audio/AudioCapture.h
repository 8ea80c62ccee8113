#pragma once
// Offline capture: renders the same mix the sound card would play into
// memory, frame by frame in step with the game clock (unscaled time), so a
// run without a device — headless, a test, a recording — yields the audio it
// made. Stereo, 16-bit, `rate` Hz; written out as a WAV file on request.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"

namespace cb {

class AudioCapture : public System {
 public:
  explicit AudioCapture(int rate = 44100) : mixer_(rate) {}

  int order() const override { return 50; }
  void afterUpdate() override;

  Mixer& mixer() { return mixer_; }
  int rate() const { return mixer_.rate(); }
  /// Interleaved stereo samples captured so far.
  const std::vector<int16_t>& samples() const { return samples_; }
  /// Frames (sample pairs) captured so far.
  size_t frames() const { return samples_.size() / 2; }
  void clear() { samples_.clear(); }

  /// Writes the capture as a 16-bit stereo PCM WAV file; false (and the
  /// reason in `error`) when it cannot be written.
  bool writeWav(const std::filesystem::path& file, std::string& error) const;

 private:
  Mixer mixer_;
  std::vector<int16_t> samples_;
  double owed_ = 0;  // frames of time not rendered yet (fractions carry over)
};

/// Bytes of a 16-bit PCM WAV file holding `samples` (interleaved).
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int channels, int rate);

}  // namespace cb
