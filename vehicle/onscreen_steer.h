#pragma once
// The on-screen steering wheel in the bottom-right corner: dragged round its
// centre it turns up to `maximumAngle` each way, and returns to the centre at
// `wheelFreeSpeed` when let go. Every frame it publishes its angle in omni
// (haxis = angle / maximum, steer_angle = angle in degrees). When the screen
// changes size the wheel moves to the new corner.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Rect.h"

namespace cb {

template <class T>
class TypeBuilder;

class onscreen_steer : public Component {
 public:
  float maximumAngle = 500.f;      ///< degrees each way
  float wheelSize = 256.f;         ///< pixels, width and height
  Vec2 deltaPivot{0, 0};           ///< pixels from the wheel's centre to the turning pivot
  float wheelFreeSpeed = 200.f;    ///< degrees per second back to centre
  std::string wheelTexture;        ///< drawn while held
  std::string wheelTexture2;       ///< drawn while free
  /// A full-screen panel (the level's loading cover): the wheel is drawn in
  /// the immediate-mode pass, over every panel, so it stays away while this shows.
  Ref<GameObject> coveredBy;

  float GetAngle() const { return wheelAngle / maximumAngle; }

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  // Read by tests and the autopilot.
  float angle() const { return wheelAngle; }
  bool held() const { return wheelBeingHeld; }
  Rect position() const { return wheelPosition; }
  Vec2 center() const { return wheelCenter; }

  static void describe(TypeBuilder<onscreen_steer>& d);

 private:
  float wheelAngle = 0.f;
  bool wheelBeingHeld = false;
  Rect wheelPosition;      // GUI pixels, origin top-left
  Vec2 wheelCenter{0, 0};  // pointer pixels, origin bottom-left
  float wheelTempAngle = 0.f;
  int laidOutW_ = 0, laidOutH_ = 0;  // the screen size the wheel was placed for
  void place();
};

}  // namespace cb
