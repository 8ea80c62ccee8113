#pragma once
// A picture loaded from assets/textures/<name>.png into memory (RGBA8, rows
// top to bottom). The GL renderer uploads it; the UI reads its alpha for
// touch hit tests on shaped buttons.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class Texture2D {
 public:
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, first row is the top

  /// Alpha (0..1) at texture coordinate (u, v), origin bottom-left, clamped.
  float alphaAt(float u, float v) const;
  /// The texture of that name, loaded once; null (and a logged error) when
  /// the file is missing or not an image.
  static std::shared_ptr<Texture2D> load(const std::string& name);
  /// Replaces or adds a texture in the cache (generated pictures, tests).
  static void put(const std::shared_ptr<Texture2D>& tex);
};

using TextureRef = std::shared_ptr<Texture2D>;

}  // namespace cb
