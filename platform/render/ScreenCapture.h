#pragma once
// Screen capture to a PNG file. A request is fulfilled at the end of the frame
// it was made in by the front end that draws; without a window it is dropped
// with a logged warning.
#include <string>
#include <vector>

namespace cb {

class ScreenCapture {
 public:
  /// Writes the next finished frame to `path`, `superSize` times the screen's
  /// resolution in each direction (1..16; the front end lowers it with fitSuperSize).
  static void CaptureScreenshot(const std::string& path, int superSize = 1);

  struct Request {
    std::string path;
    int superSize = 1;
  };
  /// Takes the pending requests (the front end calls this once per frame).
  static std::vector<Request> take();
  static bool pending();

  /// Pixels a supersized capture may hold: a 4K frame (3840 x 2160, 33 MB of
  /// RGBA). More costs seconds of rendering and PNG encoding on a software GL
  /// and hundreds of megabytes (16x of 1280x720 would be 0.9 GB).
  static constexpr long long kMaxPixels = 3840LL * 2160;
  /// The largest factor <= `requested` (at least 1) whose capture of a
  /// width x height screen fits `maxSide` (the GPU's largest render target)
  /// on each side and kMaxPixels in all.
  static int fitSuperSize(int requested, int width, int height, int maxSide);
};

/// Writes RGBA pixels (rows top to bottom) as a PNG; false when the file
/// cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace cb
