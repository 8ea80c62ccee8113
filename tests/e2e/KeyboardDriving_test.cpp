// A person at the keyboard on the shipped career scene: from bus 0's spawn in
// level 0 a few timed key presses (throttle, let go, brake, let go) bring the
// bus to rest inside the first stop's zone, where the stop takes it over.
// No steering corrections and no look at the bus's state: only the keys a
// player who knows the street would press, at the times they would press them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "route/BusStop.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"

namespace cb::test {
namespace {

/// One step of the script: hold `key` (None: nothing) for `seconds`.
struct Press {
  KeyCode key;
  double seconds;
};

class KeyboardDriving : public EngineTest {
 protected:
  KeyboardDriving() {
    GameManager::Instance().resetForTests();
    GameManager::Instance().isClassicMode = true;
    Input::reset();
    omni::reset();
    AddBrakeTorque::isHandBrake = false;
    AddBrakeTorque::isBreakPreessMe = false;
  }
  ~KeyboardDriving() override {
    Input::reset();
    omni::reset();
    GameManager::Instance().resetForTests();
  }

  void play(const std::vector<Press>& script) {
    for (const Press& p : script) {
      if (p.key != KeyCode::None) Input::setKey(p.key, true);
      advance(p.seconds, 1.0 / 60.0);
      if (p.key != KeyCode::None) Input::setKey(p.key, false);
    }
  }
};

TEST_F(KeyboardDriving, AFewKeyPressesStopBusZeroInsideTheFirstZone) {
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  auto* gc = GameObject::Find("GameController")->GetComponent<GameController>();
  ASSERT_NE(gc, nullptr);
  advance(6.0, 1.0 / 60.0);  // the level is laid out; level 0 has no instruction panel
  CarController* car = CarSettings::activePlayerVehicle();
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(&car->gameObject(), gc->buses_[0].get());
  GameObject* pickUp = gc->levels[0].LevelObj->child(0);
  auto* stop = pickUp->GetComponent<BusStop>();
  ASSERT_NE(stop, nullptr);
  const Vec3 start = car->transform().position();
  const float toStop = glm::length(Vec3(pickUp->transform().position() - start) * Vec3(1, 0, 1));
  ASSERT_GT(toStop, 40.f) << "the stop is a drive away";

  // Up to start the engine and pull away to about 48 km/h, brake to a stop, let go.
  play({{KeyCode::UpArrow, 11.0}});
  EXPECT_TRUE(GameManager::Instance().isTime) << "the keyboard's throttle started the engine and the timer";
  play({{KeyCode::DownArrow, 4.0}, {KeyCode::None, 2.0}});

  const Vec3 at = car->transform().position();
  const Vec3 stopAt = pickUp->transform().position();
  EXPECT_TRUE(omni::can_drive) << "the stop holds the bus; it came to rest "
                               << glm::length(Vec3(at - stopAt) * Vec3(1, 0, 1)) << " from the stop's centre ("
                               << glm::length(Vec3(at - start) * Vec3(1, 0, 1)) << " driven, stop at " << toStop
                               << ")";
  EXPECT_LT(glm::length(car->rigid()->velocity()), 0.3f);
  EXPECT_LT(std::fabs(at.z - start.z), 1.5f) << "still in its lane";
}

}  // namespace
}  // namespace cb::test
