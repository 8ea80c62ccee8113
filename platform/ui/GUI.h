#pragma once
// The immediate-mode pass: components draw labels, buttons and textures from
// OnGUI in screen pixels with the origin at the TOP-left (y down), through a
// drawing matrix that can be rotated around a pivot. Drawn above every canvas.
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawList.h"

namespace cb {

struct GUIStyle {
  int fontSize = 16;  ///< pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor{1, 1, 1, 1};
  Color background{0, 0, 0, 0};  ///< drawn behind the text when alpha > 0

  /// Height of one line of text in pixels.
  float lineHeight() const { return fontSize * 1.25f; }
  /// Rough size of a text in pixels (an average glyph is 0.55 em wide).
  Vec2 CalcSize(const std::string& text) const {
    return {fontSize * 0.55f * static_cast<float>(text.size()), lineHeight()};
  }
};

struct GUISkin {
  GUIStyle label;
  GUIStyle button{18, true, TextAnchor::MiddleCenter, {1, 1, 1, 1}, {0.1f, 0.12f, 0.16f, 0.85f}};
  GUIStyle box{16, false, TextAnchor::UpperCenter, {1, 1, 1, 1}, {0, 0, 0, 0.5f}};
};

class GUI {
 public:
  static void Label(const Rect& r, const std::string& text);
  static void Label(const Rect& r, const std::string& text, const GUIStyle& style);
  /// Draws a button; true on the frame the pointer is released over it after
  /// being pressed over it.
  static bool Button(const Rect& r, const std::string& text);
  static bool Button(const Rect& r, const std::string& text, const GUIStyle& style);
  static void Box(const Rect& r, const std::string& text);
  /// Draws a texture (assets/textures/<name>.png) stretched into the rectangle.
  static void DrawTexture(const Rect& r, const std::string& texture);

  static inline GUISkin skin;
  static inline Color color{1, 1, 1, 1};  ///< tints everything drawn

  /// The drawing matrix (2D affine, GUI pixels).
  static glm::mat3 matrix();
  static void setMatrix(const glm::mat3& m);

  // The UI pass drives these each frame.
  struct Pointer {
    Vec2 position{0, 0};  ///< GUI pixels, origin top-left
    Vec2 pressPosition{0, 0};
    bool down = false, up = false;
  };
  static void beginFrame(UiDrawList* target, const Pointer& p, float screenHeight);
  static void endFrame();
};

class GUIUtility {
 public:
  /// Rotates the drawing matrix by `angle` degrees (clockwise on screen)
  /// around `pivot` (GUI pixels).
  static void RotateAroundPivot(float angle, Vec2 pivot);
};

}  // namespace cb
