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
  queue().push_back({path, std::clamp(superSize, 1, 8)});
}

std::vector<ScreenCapture::Request> ScreenCapture::take() {
  auto out = std::move(queue());
  queue().clear();
  return out;
}

bool ScreenCapture::pending() { return !queue().empty(); }

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace cb
