#pragma once
// The size of the game's screen in pixels. The desktop front end sets it from
// the window's drawable size every frame; headless runs and tests keep the
// landscape phone size the interface was laid out for.
namespace cb {

class Screen {
 public:
  static inline int width = 1280;   ///< pixels
  static inline int height = 720;   ///< pixels
  /// Dots per inch of the display (phones report theirs; the desktop guesses).
  static inline float dpi = 96.f;
};

}  // namespace cb
