// The debrief map's content: exactly the penalties charged since its level
// loaded, in order with their kinds and times; the result panel steps aside
// while the map is open and comes back when it closes.
#include "route/RouteDebrief.h"

#include <gtest/gtest.h>

#include "session/PenaltyLog.h"
#include "tests/support/EngineFixture.h"

namespace cb {
namespace {

class RouteDebriefTest : public test::EngineTest {};

TEST_F(RouteDebriefTest, ListsExactlyThePenaltiesOfItsLevel) {
  penalty_log::note(penalty_log::Kind::TrafficHit);  // charged in an earlier level
  advance(1);
  GameObject* hud = GameObject::Create("HUD");
  auto* map = hud->AddComponent<RouteDebrief>();
  GameObject* panel = GameObject::Create("LevelFailed", hud);
  advance(2);
  penalty_log::note(penalty_log::Kind::RedLight);
  advance(3);
  penalty_log::note(penalty_log::Kind::TrafficHit);
  penalty_log::note(penalty_log::Kind::Hurdle);

  const auto marks = map->penalties();
  ASSERT_EQ(marks.size(), 3u);
  const int kinds[] = {0, 1, 2};
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].kind, kinds[i]);
  EXPECT_NEAR(marks[0].seconds, 2.0, 0.05);
  EXPECT_NEAR(marks[1].seconds, 5.0, 0.05);

  map->Open();
  EXPECT_TRUE(map->isOpen());
  EXPECT_FALSE(panel->activeSelf()) << "the panel's buttons are not under the map";
  map->Close();
  EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace cb
