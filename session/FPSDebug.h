#pragma once
// The two frame-rate displays, normally hidden and shown by five quick taps
// on the driving screen (the level controller's FpsObj).
//
// FPSDebug: one live instance (a second one destroys its own object when it
// wakes); `fpsText` shows a smoothed frames-per-second figure every frame,
// `MsText_` the milliseconds and frames per second of one frame, refreshed
// once a second of real time ("16.7 msf\n(60 FPS)").
// FpsMs: a smoothed "60 fps".
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;

class FPSDebug : public Component {
 public:
  std::string fps_s;          ///< the last text written to MsText_
  float fps = 60.f;           ///< the last measured frames per second
  float update_timer = 0.5f;  ///< real seconds until MsText_ is refreshed
  float fps_timer = 0.f;      ///< reset every frame
  static inline Ref<FPSDebug> instanceRef;  ///< the one live instance
  Ref<Text> MsText_;          ///< milliseconds per frame and frames per second (optional)
  Ref<Text> fpsText;          ///< smoothed frames per second (optional)
  float deltaTime = 0.f;      ///< smoothed scaled frame time, seconds

  void Awake() override;
  void Update() override;
  void LateUpdate() override;  ///< "after every frame": the MsText_ refresh

  /// "{0} msf\n({1} FPS)" for a frame rate: {0} = 1000 / fps as "#.#", {1} the
  /// rate rounded half to even.
  static std::string msfText(float fps);
  static void describe(TypeBuilder<FPSDebug>& d);
};

class FpsMs : public Component {
 public:
  float deltaTime = 0.f;  ///< smoothed scaled frame time, seconds
  Ref<Text> FPS;          ///< "{0:0.} fps"
  Ref<Text> MS;           ///< not written

  void Update() override;
  static void describe(TypeBuilder<FpsMs>& d);
};

/// A number as the pattern "#.#": at most one decimal (halves away from zero),
/// no leading zero below 1, no trailing ".0"; 0 is the empty text.
std::string formatHashDotHash(double v);

}  // namespace cb
