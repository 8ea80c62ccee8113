/*
 * Dresses the characters by writing texture names into the materials they share, and tints the
 * door once at start. PassengerWardrobe triggers one random draw, and dressWith turns that number
 * into three textures.
 */
#include "route/PassengerClothes.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/core/Random.h"
#include "platform/render/MaterialCodec.h"
#include "platform/render/MeshRenderer.h"

namespace cb {

// Never returns a itself, so the two women differ. With count 4, draws 0, 1, 2, 3 give 1, 2, 1, 2;
// with count 6, draw 3 gives 4.
int passengers::secondWomenTexture(int a, int count) { return a + 1 < count - 1 ? a + 1 : a - 1; }

// The bound of 4 belongs with the minimum list length in dressWith; raising it alone would index
// past a short list.
void passengers::PassengerClothSet() { dressWith(Random::Range(0, 4)); }

// The draw is not range-checked: callers must pass 0 to 3.
void passengers::dressWith(int a) {
  const int nw = static_cast<int>(passengerClothWomen.size());
  const int nm = static_cast<int>(passengerClothMen.size());
  // The rule stays inside lists of four or more; shorter lists are bad
  // content and leave the materials as they are.
  if (nw < 4 || nm < 4 || passengerWomen.size() < 2 || !passengerMen || !passengerWomen[0] ||
      !passengerWomen[1]) {
    spdlog::warn("passengers: clothes need 4 textures per list and 3 materials; left undressed");
    return;
  }
  passengerWomen[0]->mainTexture = passengerClothWomen[a];
  passengerWomen[1]->mainTexture = passengerClothWomen[secondWomenTexture(a, nw)];
  passengerMen->mainTexture = passengerClothMen[a];
}

void passengers::describe(TypeBuilder<passengers>& d) {
  d.field("passengerClothWomen", &passengers::passengerClothWomen, "texture names");
  d.field("passengerClothMen", &passengers::passengerClothMen, "texture names");
  d.field("passengerWomen", &passengers::passengerWomen, "two shared materials");
  d.field("passengerMen", &passengers::passengerMen, "shared material");
}

void PassengerWardrobe::describe(TypeBuilder<PassengerWardrobe>& d) {
  d.field("passengers", &PassengerWardrobe::passengers_, "clothes of the level's passengers");
}

void DoorColor::Start() {
  auto* own = gameObject().GetComponent<MeshRenderer>();
  auto* body = busBody ? busBody->GetComponent<MeshRenderer>() : nullptr;
  // Copied once, so later changes to the body's colour are not followed.
  if (own && body) own->material().color = body->material().color;
}

void DoorColor::describe(TypeBuilder<DoorColor>& d) {
  d.field("busBody", &DoorColor::busBody, "object with the body's mesh renderer");
}

}  // namespace cb
