// The input state as the game reads it through a running engine's frames.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class InputTest : public EngineTest {
 protected:
  InputTest() { Input::reset(); }
  ~InputTest() override { Input::reset(); }
};

TEST_F(InputTest, KeyEdgesLastOneFrameWhileHeldStays) {
  frames(1);
  Input::setKey(KeyCode::Escape, true);
  // What a component sees in the frame after the front end wrote the key.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  frames(1);  // the end of that frame clears the edge
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  Input::setKey(KeyCode::Escape, false);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  frames(1);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count));
}

TEST_F(InputTest, FirstTouchDrivesThePrimaryPointerOthersDoNot) {
  Input::setTouch(7, {100, 50}, true);
  Input::setTouch(9, {900, 600}, true);
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec2(100, 50));
  frames(1);
  Input::setTouch(7, {120, 50}, true);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20, 0));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  Input::setTouch(7, {120, 50}, false);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  frames(1);
  EXPECT_EQ(Input::touchCount(), 1);  // lifted touches go at the end of their frame
  EXPECT_EQ(Input::GetTouch(0).fingerId, 9);
}

TEST_F(InputTest, KeyboardAxisGlidesRawJumpsAndPadShowsThrough) {
  frames(1);
  Input::setKey(KeyCode::RightArrow, true);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
  frames(5, 0.02);  // 0.1 s at 3 units per second
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 0.02f);
  frames(50, 0.02);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);
  // Pressing the other way snaps through 0 instead of gliding back.
  Input::setKey(KeyCode::RightArrow, false);
  Input::setKey(KeyCode::LeftArrow, true);
  frames(1, 0.02);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 0.02f);
  Input::setKey(KeyCode::LeftArrow, false);
  frames(50);
  // No key: the first pad's stick.
  Input::setJoysticks({"Pad"});
  Input::setJoystickAxis(1, 1, -0.5f);
  Input::setJoystickButton(1, 0, true);
  EXPECT_EQ(Input::GetAxis("Vertical"), -0.5f);
  EXPECT_TRUE(Input::GetJoystickButton(1, 0));
  EXPECT_FALSE(Input::GetJoystickButton(2, 0));
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Pad"});
  EXPECT_EQ(Input::GetAxis("NoSuchAxis"), 0.f);
}

TEST_F(InputTest, MouseAxesAreThePointerMotionOfTheFrame) {
  Input::setPointer({100, 100}, false);
  frames(1);
  Input::setPointer({130, 90}, false);
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.f, 1e-5f);
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -1.f, 1e-5f);
  frames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.f);
}

}  // namespace
}  // namespace cb::test
