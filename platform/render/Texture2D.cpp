/*
 * Loads PNG textures as RGBA and shares them by name through one cache, which load() fills and
 * put() can override.
 */
#include "platform/render/Texture2D.h"

#include <spdlog/spdlog.h>
#include <stb_image.h>

#include <algorithm>
#include <map>

#include "platform/core/AssetPath.h"
#include "platform/core/Engine.h"

namespace cb {
namespace {
std::map<std::string, TextureRef>& cache() {
  static std::map<std::string, TextureRef> c;
  return c;
}
}  // namespace

float Texture2D::alphaAt(float u, float v) const {
  // Without complete pixel data the texture counts as opaque.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return 1.f;
  const int x = std::clamp(static_cast<int>(u * width), 0, width - 1);
  // Rows start at the top, so v is flipped. At height 4, v = 1 gives row 0, and v = 0 gives 4,
  // clamped to 3.
  const int y = std::clamp(static_cast<int>((1.f - v) * height), 0, height - 1);
  return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] / 255.f;
}

TextureRef Texture2D::load(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  Engine* e = Engine::tryGet();
  std::string why;
  const auto file = assetFile(e ? e->assetsDir() : std::filesystem::path("assets"), "textures", name, ".png", why);
  if (file.empty()) {
    spdlog::error("texture: {}", why);
    // Null is cached as well, so a failed name is not tried again unless put() replaces it.
    return c[name] = nullptr;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  TextureRef tex;
  if (!px) {
    spdlog::error("texture '{}': {} cannot be read ({})", name, file.string(), stbi_failure_reason());
  } else {
    tex = std::make_shared<Texture2D>();
    tex->name = name;
    tex->width = w;
    tex->height = h;
    tex->rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
  }
  c[name] = tex;
  return tex;
}

// Holders of an earlier reference keep the old texture; later load() calls get this one.
void Texture2D::put(const TextureRef& tex) {
  if (tex) cache()[tex->name] = tex;
}

}  // namespace cb
