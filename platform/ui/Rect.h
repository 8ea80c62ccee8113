#pragma once
// An axis-aligned rectangle in screen pixels. Layout rectangles of the
// retained UI have their origin at the bottom-left (like the pointer); the
// immediate-mode pass (GUI) uses top-left rectangles, as its callers expect.
#include "platform/core/Math.h"

namespace cb {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  /// The overlap of two rectangles (empty, never negative, when they miss).
  Rect intersect(const Rect& o) const {
    const Vec2 mn = glm::max(min(), o.min()), mx = glm::max(mn, glm::min(max(), o.max()));
    return MinMax(mn, mx);
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace cb
