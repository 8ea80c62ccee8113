// The one draw that dresses every passenger of a level.
#include "route/PassengerClothes.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

TEST(PassengerClothes, SecondWomensTextureRule) {
  struct Case {
    int a, count, expected;
  } cases[] = {{0, 4, 1}, {1, 4, 2}, {2, 4, 1}, {3, 4, 2}, {2, 5, 3}, {3, 5, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(passengers::secondWomenTexture(c.a, c.count), c.expected) << "a=" << c.a << " of " << c.count;
}

TEST(PassengerClothes, OneDrawDressesTheThreeSharedMaterials) {
  passengers p;
  p.passengerClothWomen = {"w0", "w1", "w2", "w3"};
  p.passengerClothMen = {"m0", "m1", "m2", "m3"};
  p.passengerWomen = {std::make_shared<Material>(), std::make_shared<Material>()};
  p.passengerMen = std::make_shared<Material>();
  p.dressWith(2);
  EXPECT_EQ(p.passengerWomen[0]->mainTexture, "w2");
  EXPECT_EQ(p.passengerWomen[1]->mainTexture, "w1");
  EXPECT_EQ(p.passengerMen->mainTexture, "m2");
  // Every draw stays inside lists of four.
  for (int i = 0; i < 50; ++i) p.PassengerClothSet();
  // Too few textures is bad content: nothing changes, nothing breaks.
  p.passengerClothMen = {"m0"};
  p.dressWith(3);
  EXPECT_NE(p.passengerMen->mainTexture, "m3");
}

}  // namespace
}  // namespace cb
