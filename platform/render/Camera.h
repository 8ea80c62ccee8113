#pragma once
// A view of the world. Several may be enabled at once; they draw in order of
// `depth` into their viewport rectangle (normalised screen units, origin
// bottom-left), so a small-viewport camera is a picture-in-picture.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

class Camera : public Component {
 public:
  float fieldOfView = 60.f;        ///< vertical, degrees
  float nearClipPlane = 0.3f;      ///< metres
  float farClipPlane = 1000.f;
  float depth = 0.f;               ///< draw order; higher draws later (on top)
  Vec4 rect{0, 0, 1, 1};           ///< viewport x, y, width, height, 0..1
  bool orthographic = false;
  float orthographicSize = 50.f;   ///< half the view height in metres when orthographic
  bool clearDepthOnly = false;     ///< keep what earlier cameras drew (overlays)
  Color backgroundColor{0.53f, 0.72f, 0.92f, 1.f};  ///< sky colour
  int cullingMask = -1;            ///< layers drawn (bit per layer)
  /// A frame drawn just outside the viewport, under every UI panel (alpha 0: none).
  Color frameColor{0, 0, 0, 0};
  float frameWidth = 0.f;          ///< the frame's width, pixels at a 720-pixel-high screen

  /// The first enabled camera tagged "MainCamera", or null.
  static Camera* main();

  static void describe(TypeBuilder<Camera>& d);
};

/// Sunlight: one directional light lights the scene.
class Light : public Component {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1.f;

  static void describe(TypeBuilder<Light>& d);
};

}  // namespace cb
