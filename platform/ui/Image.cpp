/*
 * Draws a sprite or plain colour as one quad and decides which touches land on it. Drawing first
 * fits the rectangle to the picture if asked, then cuts it to the filled share; hit testing reads
 * the picture's opacity under the point.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/render/Texture2D.h"

namespace cb {
namespace {
// The part of `r` the picture covers when it keeps its proportions.
Rect fitted(const Rect& r, const Texture2D* tex) {
  // Without a usable picture or area there is no ratio to keep, and the divisions below need
  // non-zero sizes.
  if (!tex || tex->width <= 0 || tex->height <= 0 || r.width <= 0 || r.height <= 0) return r;
  const float aspect = static_cast<float>(tex->width) / tex->height;
  if (r.width / r.height > aspect) {
    // Spare width is split evenly: a square picture in a 200x100 rectangle becomes 100 wide, 50 in
    // from the left.
    const float w = r.height * aspect;
    return {r.x + (r.width - w) / 2, r.y, w, r.height};
  }
  const float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) / 2, r.width, h};
}
}  // namespace

void Image::draw(UiDrawList& out, const UiPaint& p) const {
  Rect r = p.rect;
  if (preserveAspect && !sprite.empty()) r = fitted(r, Texture2D::load(sprite).get());
  const float fill = std::clamp(fillAmount, 0.f, 1.f);
  if (fill <= 0) return;
  r.width *= fill;
  out.quad(r, finalColor(p), p.clip, sprite);
  // The texture is cut by the same share as the rectangle, so 0.25 shows the picture's left
  // quarter instead of squeezing all of it. This relies on quad having just appended its command.
  out.cmds.back().uvMax.x = fill;
}

bool Image::hitAt(Vec2 point, const Rect& rect) const {
  if (alphaHitTestMinimumThreshold <= 0 || sprite.empty()) return true;
  auto tex = Texture2D::load(sprite);
  // A picture that can't be loaded takes touches over the whole rectangle.
  if (!tex || rect.width <= 0 || rect.height <= 0) return true;
  const float u = (point.x - rect.x) / rect.width, v = (point.y - rect.y) / rect.height;
  return tex->alphaAt(u, v) >= alphaHitTestMinimumThreshold;
}

void Image::describe(TypeBuilder<Image>& d) {
  d.field("color", &Image::color, "RGBA 0..1, tints the picture");
  d.field("sprite", &Image::sprite, "texture name under assets/textures, empty for a plain colour");
  d.field("raycastTarget", &Image::raycastTarget, "takes touches");
  d.field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold,
          "0..1: least opacity that takes a touch");
  d.field("preserveAspect", &Image::preserveAspect, "the sprite keeps its aspect ratio inside the rect");
  d.field("fillAmount", &Image::fillAmount, "0..1 shown from the left");
}

}  // namespace cb
