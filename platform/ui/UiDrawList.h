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
    UiDrawCmd d;
    d.corner[0] = r.min();
    d.corner[1] = {r.xMax(), r.y};
    d.corner[2] = r.max();
    d.corner[3] = {r.x, r.yMax()};
    d.color = c;
    d.texture = texture;
    d.clip = clip;
    cmds.push_back(std::move(d));
  }
  void text(const Rect& r, const std::string& s, float size, TextAnchor a, Color c, bool bold, const Rect& clip) {
    UiDrawCmd d;
    d.kind = UiDrawCmd::Kind::Text;
    d.corner[0] = r.min();
    d.corner[1] = {r.xMax(), r.y};
    d.corner[2] = r.max();
    d.corner[3] = {r.x, r.yMax()};
    d.text = s;
    d.fontSize = size;
    d.alignment = a;
    d.color = c;
    d.bold = bold;
    d.clip = clip;
    cmds.push_back(std::move(d));
  }
};

}  // namespace cb
