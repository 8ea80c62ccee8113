#pragma once
// The screenshot key: each press of Space writes "Screenshot" + n + ".png"
// into the data folder's "screenshots" folder at 16 times the screen's
// resolution (the capture caps that at what the GPU and a 4K-sized pixel
// budget allow). n continues across runs through the saved key "Screens";
// a file already there is never overwritten: the number moves on past it.
// Only scenes without driving carry it (Space is the hand brake in a level).
#include <filesystem>
#include <string>

#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class screenshot : public Component {
 public:
  int32_t index_ = 0;  ///< the number of the last screenshot

  void Start() override;
  void Update() override;

  /// Takes the next screenshot now (what Space does); returns its file.
  std::filesystem::path Capture();
  static std::filesystem::path folder();
  static void describe(TypeBuilder<screenshot>& d);

  static constexpr int kSuperSize = 16;
};

}  // namespace cb
