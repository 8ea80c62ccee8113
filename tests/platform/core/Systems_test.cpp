// Finding an engine's system by type: the first of that type in the order of
// the list, followed through additions and removals, and never an earlier
// engine's (a new engine may stand where an old one stood).
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"

namespace cb::test {
namespace {

class Sensor : public System {
 public:
  explicit Sensor(int order) : order_(order) {}
  int order() const override { return order_; }

 private:
  int order_;
};
class Radar : public Sensor {
 public:
  using Sensor::Sensor;
};

TEST(EngineSystems, FoundByTypeAsTheListChanges) {
  Sensor late(50), early(10);
  Radar radar(30);
  {
    Engine engine(EngineConfig{});
    EXPECT_EQ(engine.system<Sensor>(), nullptr);
    engine.addSystem(&late);
    EXPECT_EQ(engine.system<Sensor>(), &late);
    EXPECT_EQ(engine.system<Radar>(), nullptr);
    engine.addSystem(&radar);  // earlier in the order, and a Sensor too
    EXPECT_EQ(engine.system<Sensor>(), &radar);
    EXPECT_EQ(engine.system<Radar>(), &radar);
    engine.addSystem(&early);
    EXPECT_EQ(engine.system<Sensor>(), &early);
    engine.removeSystem(&early);
    engine.removeSystem(&radar);
    EXPECT_EQ(engine.system<Sensor>(), &late);
    EXPECT_EQ(engine.system<Radar>(), nullptr);
    engine.removeSystem(&late);
    EXPECT_EQ(engine.system<Sensor>(), nullptr);
    engine.addSystem(&radar);
  }
  // Engines made one after another, most likely at the same address: each
  // finds only its own systems.
  for (int i = 0; i < 3; ++i) {
    auto engine = std::make_unique<Engine>(EngineConfig{});
    EXPECT_EQ(engine->system<Radar>(), nullptr) << "engine " << i;
    if (i == 1) {
      engine->addSystem(&radar);
      EXPECT_EQ(engine->system<Radar>(), &radar);
    }
  }
}

}  // namespace
}  // namespace cb::test
