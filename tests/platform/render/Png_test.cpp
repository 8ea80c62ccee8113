// PNG writing and texture reading agree on orientation and pixels.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture2D.h"

namespace cb {
namespace {

TEST(Png, WrittenPixelsReadBackTopRowFirst) {
  const auto file = std::filesystem::temp_directory_path() / "citybus_png_test.png";
  // 2x2: red, green / blue, white.
  const std::vector<unsigned char> px{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  ASSERT_TRUE(writePng(file.string(), 2, 2, px));
  int w = 0, h = 0, n = 0;
  unsigned char* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 16), px);
  stbi_image_free(back);
  std::filesystem::remove(file);
}

TEST(Png, BadInputIsRefused) {
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", 1, 1, {0, 0, 0, 255}));
  EXPECT_FALSE(writePng("/tmp/x.png", 2, 2, {0, 0, 0, 255}));  // too few pixels
}

TEST(Texture, AlphaIsSampledWithTheOriginBottomLeft) {
  Texture2D t;
  t.width = 1;
  t.height = 2;
  t.rgba = {0, 0, 0, 255, 0, 0, 0, 0};  // top opaque, bottom clear
  EXPECT_FLOAT_EQ(t.alphaAt(0.5f, 0.9f), 1.f);
  EXPECT_FLOAT_EQ(t.alphaAt(0.5f, 0.1f), 0.f);
  EXPECT_FLOAT_EQ(t.alphaAt(-3.f, 7.f), 1.f);  // clamped to the edge
}

}  // namespace
}  // namespace cb
