#pragma once
// Penalties: a red zone charges a bus crossing it while the level has signal
// rules (the third violation of a level fails it); its paired green zone lets
// a bus that arrived on green cross for 10 s; the bus's front sensor charges
// hits on traffic cars. Each charge takes 10 coins off the level's reward.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameController;

/// Shows "10 Coins Deducted" on the flat-screen popup's child 0.
void setDeductionText(GameController& gc);
/// The box trigger of a zone or sensor (its first trigger box, else its first box).
class BoxCollider* zoneVolume(GameObject* zone);
/// Enables or disables the box trigger on `zone` (when it has one).
void setZoneVolume(GameObject* zone, bool on);

class RedColScript : public Component {
 public:
  Ref<GameController> gameControl;  ///< the level controller (found by name when not set)
  Ref<GameObject> greenCol;         ///< the paired green zone
  Ref<GameObject> Bus;              ///< "Player"; looked up every frame while missing
  /// Red-light violations in this level, shared by every red zone. The level
  /// controller clears it at every level end, restart and return to the menu.
  static inline int voilationCount = 0;

  void Awake() override;
  void LateUpdate() override;
  void OnTriggerEnter(class Collider* other) override;

  void FirstCall();
  void SecondCall();
  void ThirdCall();
  void GameOverCall();

  static void describe(TypeBuilder<RedColScript>& d);

 private:
  void setPair(bool on);
  GameController* controller();
};

class GreenColScript : public Component {
 public:
  Ref<GameObject> redCol;  ///< the paired red zone

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter(class Collider* other) override;
  Routine GREENSignal();

  static void describe(TypeBuilder<GreenColScript>& d);

 private:
  void setPair(bool on);
};

class BusFrontCol : public Component {
 public:
  Ref<GameController> gameController;  ///< found by the name "GameController"
  int count = 0;                       ///< traffic hits charged through the sensor

  void Awake() override;
  void OnTriggerEnter(class Collider* other) override;
  void OnCollisionEnter(const struct Collision& c) override;
  void OnCollisionExit(const struct Collision& c) override;
  void offDeductionPanel();
  void ColliderOn();

  static void describe(TypeBuilder<BusFrontCol>& d);

 private:
  GameController* controller();
  /// Notes that the sensor met or left `car` now; true when it last met or
  /// left that car a moment ago at most (a bounce back: the same crash).
  bool touchedJustNow(GameObject& car);

  struct Touch {
    Ref<GameObject> car;
    double at = 0;  // game time of the last contact starting or ending
  };
  std::vector<Touch> touches_;  ///< traffic cars met a moment ago at most
};

}  // namespace cb
