#pragma once
// The parking rules of a bus (on each bus object, beside its physics body):
// hurdles cost chances and, from the third on, put the bus back at the start;
// coins sound; the finish bay holds the bus, plays the confetti and the
// cut-scene, and completes the level through the level controller.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameController;
class AudioSource;
class Text;
class GameObject;
class Rigidbody;

class PlayerParkingMode : public Component {
 public:
  int hurdleColCount_ = 0;             ///< hurdles touched; a respawn holds it at 2
  int reSpawn = 3;                     ///< chances left, never below 0
  Ref<GameController> gameController;  ///< found by the object name "GameController" when empty
  Ref<AudioSource> extraSound;         ///< plays the parking sounds
  /// 0 hurdle touched, 1 finish jingle, 2 celebration loop, 3 coin, 4 respawn.
  std::vector<AudioClipRef> clips;
  Ref<Text> reSpawntxt;                ///< `reSpawn` as a bare number
  Ref<Text> LeftChancesTxt;            ///< the chances notice text
  Ref<GameObject> cutScene;            ///< the finish cut-scene; child 1 is its second shot
  Ref<GameObject> leftChancesObj;      ///< the chances notice, shown 1.5 s after a hurdle
  /// HUD parts that mean nothing during the finish cut-scene (pause, timer):
  /// hidden while it runs, those that showed come back when it ends. The
  /// top-right banner follows the same rule.
  std::vector<Ref<GameObject>> hideDuringCutScene;
  RoutineHandle gameCompleteCort;      ///< the running completion routine (the skip stops it)
  bool isFinished = false;             ///< the finish was reached (handled once)
  bool isSkipBtn = false;              ///< the player skipped the cut-scene
  /// Half width and half length of the bus's footprint, units: the bus is in
  /// the finish bay when all of it lies inside the bay's volume.
  Vec2 footprint{1.2f, 4.75f};

  /// Seconds of the automatic respawn's first wait and of the hold.
  static constexpr float kRespawnDelay = 1.5f, kRespawnHold = 3.f;

  void Start() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerStay(Collider* other) override;

  void ReSpawnBtn();
  void GameCompleteBtn();
  void ExtraSoundPlay(int sound);
  void offChances();

  Routine Respawn1();
  Routine Respawn();
  Routine LevelCompleteCall();
  Routine Confetti(Ref<GameObject> finish);
  /// True while the finish cut-scene hides the HUD parts of `hideDuringCutScene`.
  bool hudHidden() const { return !hiddenHud_.empty() || hiddenBanner_; }

  static void describe(TypeBuilder<PlayerParkingMode>& d);

 private:
  GameController* controller();
  Rigidbody* body();
  void hurdleTouched(GameObject& hurdle);
  void showLftChances();
  void hurdleCollideCall(GameObject& hurdle);
  void finish(GameObject& bay);
  /// The extraSound with `clip` of `clips`, when both exist.
  bool takeClip(int clip);
  void complete();
  /// Hides the shown parts of `hideDuringCutScene`, or shows them again.
  void hideHud(bool hide);

  std::vector<Ref<GameObject>> hiddenHud_;  // what the cut-scene hid, to show again
  bool hiddenBanner_ = false;               // the cut-scene hid the top-right banner
};

}  // namespace cb
