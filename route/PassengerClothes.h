#pragma once
// Clothes of the passenger characters: every character shares one of three
// materials (two women's, one men's), so one draw at level start dresses the
// whole level. The record lives on the level's PassengerWardrobe component.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cb {

template <class T>
class TypeBuilder;

struct passengers {
  std::vector<std::string> passengerClothWomen;  ///< at least four texture names
  std::vector<std::string> passengerClothMen;    ///< at least four texture names
  std::vector<MaterialRef> passengerWomen;       ///< at least two shared materials
  MaterialRef passengerMen;                      ///< the shared men's material

  /// Draws a in 0..3 and dresses the three materials with it.
  void PassengerClothSet();
  /// Dresses with a given draw (the rule, without the random number).
  void dressWith(int a);
  /// The second women's texture for draw `a` out of `count`: a + 1 while that
  /// is below count - 1, else a - 1.
  static int secondWomenTexture(int a, int count);

  static void describe(TypeBuilder<passengers>& d);
};

/// Holds the level's `passengers` record and dresses the characters when the
/// level scene starts.
class PassengerWardrobe : public Component {
 public:
  passengers passengers_;
  void Start() override { passengers_.PassengerClothSet(); }
  static void describe(TypeBuilder<PassengerWardrobe>& d);
};

/// Gives the bus door the colour of the bus body.
class DoorColor : public Component {
 public:
  Ref<GameObject> busBody;  ///< the object with the body's mesh renderer
  void Start() override;
  static void describe(TypeBuilder<DoorColor>& d);
};

}  // namespace cb
