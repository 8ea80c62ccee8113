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
  /// resolution in each direction (1..8).
  static void CaptureScreenshot(const std::string& path, int superSize = 1);

  struct Request {
    std::string path;
    int superSize = 1;
  };
  /// Takes the pending requests (the front end calls this once per frame).
  static std::vector<Request> take();
  static bool pending();
};

/// Writes RGBA pixels (rows top to bottom) as a PNG; false when the file
/// cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace cb
