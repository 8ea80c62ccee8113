// Poses through the hierarchy and the Euler-angle convention.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Compares part by part with a small absolute tolerance, since rotations through floats rarely
// give exact values.
void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public EngineTest {};

TEST_F(Transforms, EulerRoundTripsAndYawTurnsForwardToRight) {
  // The angles lie from 0 up to 360 because the way back must give that range: 350 has to return
  // as 350 and not as -10. The first angle stays away from 90 and 270, where different triples
  // describe the same rotation and no single answer comes back.
  const std::vector<Vec3> angles = {{0, 0, 0}, {0, 90, 0}, {30, 45, 10}, {350, 200, 5}, {10, 270, 300}};
  for (const Vec3& e : angles) expectNear(eulerFromQuat(quatFromEuler(e)), e);
  expectNear(quatFromEuler({0, 90, 0}) * vec::forward, vec::right);
  expectNear(quatFromEuler({90, 0, 0}) * vec::forward, -vec::up);  // pitch down
}

TEST_F(Transforms, ChildPoseFollowsParent) {
  GameObject* bus = GameObject::Create("bus");
  GameObject* door = GameObject::Create("door", bus);
  bus->transform().setLocalPosition({10, 0, 0});
  bus->transform().setEulerAngles({0, 90, 0});
  bus->transform().setLocalScale({2, 2, 2});
  door->transform().setLocalPosition({0, 0, 1});
  // Scale, then turn, then move: (0, 0, 1) doubles to (0, 0, 2), the yaw of 90 turns it to (2, 0,
  // 0), and the bus at x = 10 makes it 12.
  expectNear(door->transform().position(), {12, 0, 0});
  expectNear(door->transform().forward(), vec::right);
  door->transform().setPosition({10, 0, -4});
  // The same steps backwards: (10, 0, -4) less the bus position is (0, 0, -4), turned back it is
  // (4, 0, 0), and halved it is (2, 0, 0).
  expectNear(door->transform().localPosition(), {2, 0, 0});
  expectNear(bus->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(Transforms, LookAtAndMoveTowards) {
  GameObject* cam = GameObject::Create("cam");
  cam->transform().LookAt(Vec3(-5, 0, 0));
  expectNear(cam->transform().forward(), {-1, 0, 0});
  // The target is 5 away, so a step of 2.5 goes half the way, to (1.5, 2, 0). A step of 9 is
  // longer than the distance and ends on the target.
  expectNear(moveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), {1.5f, 2.f, 0});
  expectNear(moveTowards(Vec3(0), Vec3(3, 4, 0), 9.f), {3, 4, 0});  // never past the target
}

// World poses are kept between reads: a change anywhere up the chain (a
// parent's local pose set, a new parent, a parent destroyed) must
// show in the next read, exactly as a fresh walk up the chain computes it.
TEST_F(Transforms, WorldPoseFollowsEveryChangeUpTheChain) {
  GameObject* city = GameObject::Create("city");
  GameObject* bus = GameObject::Create("bus", city);
  GameObject* door = GameObject::Create("door", bus);
  door->transform().setLocalPosition({1, 0, 0});
  // The reference answer: it uses local poses only and puts each parent's matrix on the left while
  // walking up, so nothing kept between reads can leak in. The last column of the product is the
  // world position.
  const auto fresh = [](const Transform& t) {
    Mat4 m(1.f);
    for (const Transform* at = &t; at; at = at->parent())
      m = glm::translate(Mat4(1.f), at->localPosition()) * glm::mat4_cast(at->localRotation()) *
          glm::scale(Mat4(1.f), at->localScale()) * m;
    return Vec3(m[3]);
  };
  // Taken before the first read, so the check below shows that reading a pose does not count as a
  // change.
  const auto stamp0 = door->transform().worldStamp();
  expectNear(door->transform().position(), {1, 0, 0});
  EXPECT_EQ(door->transform().worldStamp(), stamp0);  // nothing moved

  city->transform().setLocalPosition({0, 0, 5});
  expectNear(door->transform().position(), fresh(door->transform()));
  // The door itself was not written; its stamp changes because something two levels up moved.
  EXPECT_NE(door->transform().worldStamp(), stamp0);
  bus->transform().setLocalRotation(quatFromEuler({0, 90, 0}));
  expectNear(door->transform().position(), fresh(door->transform()));
  city->transform().setLocalScale({2, 2, 2});
  expectNear(door->transform().position(), fresh(door->transform()));
  expectNear(door->transform().lossyScale(), {2, 2, 2});
  expectNear(door->transform().InverseTransformPoint(door->transform().position()), {0, 0, 0});

  GameObject* depot = GameObject::Create("depot");
  depot->transform().setLocalPosition({-20, 0, 0});
  // Only the bus gets a new parent, yet the door's chain now leads to the depot, so its kept pose
  // has to be dropped too.
  bus->transform().SetParent(&depot->transform(), false);
  expectNear(door->transform().position(), fresh(door->transform()));
  DestroyImmediate(depot);  // the bus and door go with it
  // The old bus and door pointers are dead by now, so a new object is read instead. With the city
  // at z = 5 and scale 2, its local (3, 0, 0) should come out as (6, 0, 5).
  GameObject* again = GameObject::Create("again", city);
  again->transform().setLocalPosition({3, 0, 0});
  expectNear(again->transform().position(), fresh(again->transform()));
}

/// Counts what a watched transform tells.
struct CountingWatcher : TransformWatcher {
  int moves = 0, gone = 0;
  // A wrong slot adds 100, so it spoils the count instead of passing for a normal move.
  void transformMoved(Transform&, uint32_t slot) override { moves += slot == 7 ? 1 : 100; }
  void transformGone(Transform&, uint32_t) override { ++gone; }
};

// A watcher hears once of each change to the world pose since it last
// looked, wherever up the chain it was made, and never of a write that
// changes nothing.
TEST_F(Transforms, AWatcherHearsOnceOfEachChangeSinceItLooked) {
  GameObject* city = GameObject::Create("city");
  GameObject* bus = GameObject::Create("bus", city);
  GameObject* door = GameObject::Create("door", bus);
  GameObject* depot = GameObject::Create("depot");
  CountingWatcher w;
  door->transform().watch(&w, 7);
  Transform& d = door->transform();
  // The steps build on each other and expectMoves is the running total, so their order can't be
  // changed. The first two expect 1 both times: the second change comes before the watcher has
  // looked and is not told again.
  struct Step {
    const char* what;
    std::function<void()> act;
    int expectMoves;
  };
  const Step steps[] = {
      {"the top moved", [&] { city->transform().setLocalPosition({1, 0, 0}); }, 1},
      {"the parent turned before the watcher looked", [&] { bus->transform().setEulerAngles({0, 30, 0}); }, 1},
      {"the watcher looked, then the same value was written", [&] {
         // takeMove is the look that lets the next change be told. Both writes below repeat the
         // present values, so the total stays at 1.
         d.takeMove();
         city->transform().setLocalPosition({1, 0, 0});
         d.setLocalScale({1, 1, 1});
       }, 1},
      {"a new parent", [&] { bus->transform().SetParent(&depot->transform()); }, 2},
      {"looked, then its own scale", [&] {
         d.takeMove();
         d.setLocalScale({2, 2, 2});
       }, 3},
      {"looked, then a sibling moved", [&] {
         // The seat hangs on the same bus but is not above the door in the chain, so its move
         // leaves the total at 3.
         d.takeMove();
         GameObject::Create("seat", bus)->transform().setLocalPosition({0, 1, 0});
       }, 3},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(w.moves, s.expectMoves) << s.what;
  }
  // The bus was moved under the depot in the fourth step, so destroying the depot takes the
  // watched door with it.
  DestroyImmediate(depot);
  EXPECT_EQ(w.gone, 1) << "told when the watched transform goes";
}

}  // namespace
}  // namespace cb::test
