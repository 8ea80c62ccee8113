#pragma once
// Surface look of a mesh: a colour, an optional texture and its offset.
// Materials are shared assets (assets/materials/<name>.json, or written inline
// in a scene); MeshRenderer::material() gives a renderer its own copy to change.
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

class Material {
 public:
  std::string name;
  Color color{1, 1, 1, 1};         ///< multiplies the texture; alpha < 1 blends
  std::string mainTexture;         ///< assets/textures/<name>.png, empty for none
  Vec2 mainTextureOffset{0, 0};    ///< UV offset (scrolling roads, sticker sheets)
  Vec2 mainTextureScale{1, 1};
  bool unlit = false;              ///< ignores lighting (signals, screens, markers)

  static void describe(TypeBuilder<Material>& d);
  /// The shared material of that name, loaded once; a plain white one (and a
  /// logged error) when the file is missing or bad.
  static std::shared_ptr<Material> load(const std::string& name);
  /// Fields of a material file's JSON text over `m`; the reason it failed
  /// (one bounded line naming `label`), or empty.
  static std::string readText(const std::string& text, const std::string& label, Material& m);
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace cb
