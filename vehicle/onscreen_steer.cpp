#include "vehicle/onscreen_steer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/GUI.h"
#include "session/omni.h"

namespace cb {
namespace {
/// Inside this many pixels of the centre a drag does not turn the wheel.
constexpr float kDeadZone = 20.f;

/// Unsigned angle in degrees (0..180) between straight up and `d`.
float angleFromUp(Vec2 d) {
  const float len = glm::length(d);
  if (len < 1e-15f) return 0.f;
  return std::acos(std::clamp(d.y / len, -1.f, 1.f)) * kRad2Deg;
}
}  // namespace

void onscreen_steer::Awake() {
  wheelBeingHeld = false;
  wheelAngle = 0.f;
  place();
}

void onscreen_steer::place() {
  // 10 pixels from the right and bottom edges of the screen as it is now.
  laidOutW_ = Screen::width;
  laidOutH_ = Screen::height;
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  wheelPosition = Rect(W - wheelSize - 10.f, H - wheelSize - 10.f, wheelSize, wheelSize);
  wheelCenter = Vec2(wheelPosition.x + wheelPosition.width * 0.5f,
                     H - wheelPosition.y - wheelPosition.height * 0.5f);
}

void onscreen_steer::Update() {
  // A resized window (full screen, a rotated phone) takes the wheel along to
  // its corner; the angle and the hold carry on.
  if (Screen::width != laidOutW_ || Screen::height != laidOutH_) place();
  const Vec2 P = Input::mousePosition();
  if (wheelBeingHeld) {
    const Vec2 fromCenter = P - wheelCenter;
    const float A = angleFromUp(fromCenter);
    if (glm::length(fromCenter) > kDeadZone) {
      // Either side of the centre a clockwise drag turns clockwise.
      if (P.x > wheelCenter.x)
        wheelAngle += A - wheelTempAngle;
      else
        wheelAngle -= A - wheelTempAngle;
    }
    wheelAngle = std::clamp(wheelAngle, -maximumAngle, maximumAngle);
    wheelTempAngle = A;
    if (Input::GetMouseButtonUp(0)) wheelBeingHeld = false;
  } else {
    const float H = static_cast<float>(Screen::height);
    if (Input::GetMouseButtonDown(0) && wheelPosition.Contains(Vec2(P.x, H - P.y))) wheelBeingHeld = true;
    if (std::fabs(wheelAngle) > 1e-5f) {
      const float S = wheelFreeSpeed * Time::deltaTime();
      if (std::fabs(S) > std::fabs(wheelAngle)) {
        // The last step lands exactly on 0; the shared values catch up next frame.
        wheelAngle = 0.f;
        return;
      }
      wheelAngle += wheelAngle > 0 ? -S : S;
    }
  }
  omni::haxis = wheelAngle / maximumAngle;
  omni::steer_angle = wheelAngle;
}

void onscreen_steer::OnGUI() {
  if (coveredBy && coveredBy->activeInHierarchy()) return;
  const glm::mat3 saved = GUI::matrix();
  GUIUtility::RotateAroundPivot(wheelAngle, wheelPosition.center() + deltaPivot);
  if (Time::timeScale() == 1.f) GUI::DrawTexture(wheelPosition, wheelBeingHeld ? wheelTexture : wheelTexture2);
  GUI::setMatrix(saved);
}

void onscreen_steer::describe(TypeBuilder<onscreen_steer>& d) {
  d.field("maximumAngle", &onscreen_steer::maximumAngle, "degrees each way");
  d.field("wheelSize", &onscreen_steer::wheelSize, "pixels");
  d.field("deltaPivot", &onscreen_steer::deltaPivot, "pixels from the centre to the pivot");
  d.field("wheelFreeSpeed", &onscreen_steer::wheelFreeSpeed, "degrees per second back to centre");
  d.field("wheelTexture", &onscreen_steer::wheelTexture, "texture while held");
  d.field("wheelTexture2", &onscreen_steer::wheelTexture2, "texture while free");
  d.field("coveredBy", &onscreen_steer::coveredBy, "the wheel is not drawn while this panel shows");
}

}  // namespace cb
