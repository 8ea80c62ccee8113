// The showroom camera's touch orbit: a drag across empty screen swings the
// camera around the bus at the same distance; a drag that starts on a button
// leaves it, and so does any drag while the orbit is off (the garage).
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "menu/camRot.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

class Orbit : public MenuTest {
 protected:
  void drag(Vec2 from, Vec2 to) {
    Input::setPointer(from, true);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
      Input::setPointer(from + (to - from) * (static_cast<float>(i) / 10.f), true);
      frames(1);
    }
    Input::setPointer(to, false);
    frames(1);
  }
  Vec3 camera() { return at("Main Camera")->transform().position(); }
};

TEST_F(Orbit, DraggingEmptyScreenCirclesTheBus) {
  openMenu();
  tap("Canvas/TutorialOffer/Box/NotNow");  // a first launch offers the tutorial over the screen
  tap("Canvas/HomePanel/Play");
  const Vec3 centre = at("Showroom/Centre")->transform().position();
  const Vec3 before = camera();
  drag({640, 300}, {900, 300});  // the middle of the showroom: no button there
  const Vec3 after = camera();
  EXPECT_GT(glm::length(after - before), 1.f) << "the camera moved";
  EXPECT_NEAR(glm::length(after - centre), glm::length(before - centre), 0.01f) << "at the same distance";
  EXPECT_NEAR(after.y, before.y, 1e-3f);
}

TEST_F(Orbit, ADragFromAButtonOrInTheGarageLeavesTheCamera) {
  openMenu();
  tap("Canvas/HomePanel/Play");
  const Rect next = at("Canvas/BusInfoPanel/Next")->GetComponent<RectTransform>()->screenRect();
  Vec3 before = camera();
  drag(next.center(), next.center() + Vec2(-300, 0));
  EXPECT_LT(glm::length(camera() - before), 1e-3f);
  tap("Canvas/BusInfoPanel/Garage");
  EXPECT_FALSE(at("Main Camera")->GetComponent<camRot>()->enabled());
  before = camera();
  drag({640, 400}, {900, 400});
  EXPECT_LT(glm::length(camera() - before), 1e-3f);
}

}  // namespace
}  // namespace cb::test
