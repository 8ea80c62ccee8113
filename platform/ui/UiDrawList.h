#pragma once
// What the UI draws this frame, in order (later on top): filled or textured
// quads and text boxes in screen pixels with the origin at the bottom-left.
// The desktop paints it with Dear ImGui's draw lists; headless it is only
// counted.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace cb {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

struct UiDrawCmd {
  enum class Kind { Quad, Text } kind = Kind::Quad;
  /// Corners: bottom-left, bottom-right, top-right, top-left (may be rotated).
  Vec2 corner[4];
  Color color{1, 1, 1, 1};
  std::string texture;           ///< empty: a solid quad
  Vec2 uvMin{0, 0}, uvMax{1, 1};  ///< texture coordinates at corners 0 and 2 (v up)
  std::string text;
  float fontSize = 24;           ///< screen pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  Rect clip{-1e9f, -1e9f, 2e9f, 2e9f};  ///< nothing outside this is drawn
};

struct UiDrawList {
  std::vector<UiDrawCmd> cmds;

  void quad(const Rect& r, Color c, const Rect& clip, const std::string& texture = {}) {
    UiDrawCmd& d = add(r, c, clip);
    d.texture = texture;
  }
  void text(const Rect& r, const std::string& s, float size, TextAnchor a, Color c, bool bold, const Rect& clip) {
    UiDrawCmd& d = add(r, c, clip);
    d.kind = UiDrawCmd::Kind::Text;
    d.text = s;
    d.fontSize = size;
    d.alignment = a;
    d.bold = bold;
  }

 private:
  // A new command covering `r` (corners counter-clockwise from its minimum).
  UiDrawCmd& add(const Rect& r, Color c, const Rect& clip) {
    UiDrawCmd& d = cmds.emplace_back();
    d.corner[0] = r.min();
    d.corner[1] = {r.xMax(), r.y};
    d.corner[2] = r.max();
    d.corner[3] = {r.x, r.yMax()};
    d.color = c;
    d.clip = clip;
    return d;
  }
};

}  // namespace cb
