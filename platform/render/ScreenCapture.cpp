/*
 * Holds capture requests in one queue until take() hands them over, limits the supersize factor,
 * and encodes pixels as PNG.
 */
#include "platform/render/ScreenCapture.h"

#include <stb_image_write.h>

#include <algorithm>

namespace cb {
namespace {
std::vector<ScreenCapture::Request>& queue() {
  static std::vector<ScreenCapture::Request> q;
  return q;
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  queue().push_back({path, std::clamp(superSize, 1, 16)});
}

std::vector<ScreenCapture::Request> ScreenCapture::take() {
  auto out = std::move(queue());
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  queue().clear();
  return out;
}

bool ScreenCapture::pending() { return !queue().empty(); }

// For 16 at 1280 x 720 with maxSide 8192 the result is 3: 3840 x 2160 just equals kMaxPixels.
// Factor 1 is returned untested.
int ScreenCapture::fitSuperSize(int requested, int width, int height, int maxSide) {
  int s = std::max(1, requested);
  for (; s > 1; --s) {
    const long long w = 1LL * width * s, h = 1LL * height * s;
    if (w <= maxSide && h <= maxSide && w * h <= kMaxPixels) break;
  }
  return s;
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  // A supersized capture is encoded quickly: one row filter instead of
  // trying all five, and a light compression level.
  const bool big = 1LL * width * height > 2'000'000;
  // These are stb globals, so both are set on every call.
  stbi_write_png_compression_level = big ? 2 : 8;
  stbi_write_force_png_filter = big ? 1 : -1;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace cb
