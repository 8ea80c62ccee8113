#pragma once
// A sound loaded from assets/sounds/<name>.wav (16-bit PCM, mono or stereo).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  ///< interleaved

  /// Length in seconds.
  float length() const;
  /// The clip of that name, loaded once; null (and a logged error) when the
  /// file is missing or not a PCM WAV file.
  static std::shared_ptr<AudioClip> load(const std::string& name);
  /// Parses WAV bytes; null when they are not 16-bit PCM WAV.
  static std::shared_ptr<AudioClip> fromWav(const std::string& name, const std::vector<uint8_t>& bytes);
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace cb
