#include "parking/PlayerParkingMode.h"

#include "session/PenaltyLog.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

#include "parking/CameraMirrorOn.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "session/AdsPort.h"
#include "session/GameController.h"
#include "session/GameManager.h"

namespace cb {
namespace {
constexpr const char* kHurdle = "parkingHurdles";
constexpr const char* kCoin = "Coin";
constexpr const char* kFinish = "Finsh";
/// Half the bus's footprint plus a hand: a coin this close is taken, units.
constexpr Vec3 kCoinReach{2.f, 0.f, 5.5f};

void setActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

/// The object of `tag` at or above `g` (a hurdle's collider may sit on a child).
GameObject* taggedUp(GameObject* g, const char* tag) {
  for (; g; g = g->parent())
    if (g->tag == tag) return g;
  return nullptr;
}

/// The hurdle a touched object belongs to: the nearest tagged object that
/// carries the animation controller.
GameObject* hurdleOf(GameObject* g) {
  for (GameObject* h = taggedUp(g, kHurdle); h; h = taggedUp(h->parent(), kHurdle))
    if (h->GetComponent<Animator>()) return h;
  return taggedUp(g, kHurdle);
}
}  // namespace

GameController* PlayerParkingMode::controller() {
  if (!gameController)
    if (GameObject* g = GameObject::Find("GameController")) gameController = g->GetComponent<GameController>();
  return gameController.get();
}

Rigidbody* PlayerParkingMode::body() { return gameObject().GetComponent<Rigidbody>(); }

void PlayerParkingMode::Start() {
  if (clips.size() != 5) spdlog::warn("PlayerParkingMode: {} clips, five expected", clips.size());
  if (reSpawntxt) reSpawntxt->text = std::to_string(reSpawn);
}

// Hurdles ------------------------------------------------------------------------
void PlayerParkingMode::OnCollisionEnter(const Collision& c) {
  GameObject* hurdle = hurdleOf(c.gameObject);
  if (hurdle) hurdleTouched(*hurdle);
}

void PlayerParkingMode::hurdleTouched(GameObject& hurdle) {
  spdlog::info("Hurdle Touch");
  Animator* anim = hurdle.GetComponent<Animator>();
  if (!anim) {
    spdlog::warn("PlayerParkingMode: hurdle '{}' has no animation controller; not counted", hurdle.name);
  } else if (!anim->enabled()) {
    if (reSpawn > 0) --reSpawn;
    penalty_log::note(penalty_log::Kind::Hurdle);
    ++hurdleColCount_;
    if (reSpawntxt) reSpawntxt->text = std::to_string(reSpawn);
    showLftChances();
    hurdleCollideCall(hurdle);
  }
  if (hurdleColCount_ >= 3) StartCoroutine(Respawn1());
}

void PlayerParkingMode::showLftChances() {
  setActive(leftChancesObj.get(), true);
  if (LeftChancesTxt) LeftChancesTxt->text = "Chances Left : " + std::to_string(reSpawn);
  CancelInvoke("offChances");  // a second hurdle keeps the notice up its full 1.5 s
  Invoke("offChances", 1.5f);
}

void PlayerParkingMode::offChances() { setActive(leftChancesObj.get(), false); }

void PlayerParkingMode::hurdleCollideCall(GameObject& hurdle) {
  if (Animator* anim = hurdle.GetComponent<Animator>()) anim->setEnabled(true);
  if (hurdle.childCount() > 0) hurdle.child(0)->SetActive(true);
  ExtraSoundPlay(0);
  InvokeCall([this] {
    if (GameController* gc = controller()) gc->gamepopup.DeductionPopUpOff();
  }, 1.f, "DeductionPopUpOff");
}

// Respawn --------------------------------------------------------------------------
void PlayerParkingMode::ReSpawnBtn() { StartCoroutine(Respawn()); }

Routine PlayerParkingMode::Respawn1() {
  co_await Wait(kRespawnDelay);
  StartCoroutine(Respawn());
}

Routine PlayerParkingMode::Respawn() {
  GameController* gc = controller();
  if (Rigidbody* b = body()) b->setKinematic(true);
  if (hurdleColCount_ > 2) hurdleColCount_ = 2;
  if (gc) setActive(gc->gamepopup.reSpawn_.get(), true);
  spdlog::info("PlayerParkingMode: respawn, chances {}", reSpawn);
  co_await Wait(kRespawnHold);

  // The respawn sound plays whatever the sound switch says.
  if (takeClip(4)) extraSound->Play();
  if (Rigidbody* b = body()) b->setKinematic(false);
  if (gc) {
    setActive(gc->gamepopup.reSpawn_.get(), false);
    gc->SetBusPosition();
  }
  if (reSpawntxt) reSpawntxt->text = std::to_string(reSpawn);
}

// Coins and the finish ------------------------------------------------------------------
void PlayerParkingMode::OnTriggerEnter(Collider* other) {
  if (!other) return;
  GameObject& g = other->gameObject();
  if (g.tag == kCoin || g.tag == kFinish) OnTriggerStay(other);
}

void PlayerParkingMode::OnTriggerStay(Collider* other) {
  if (!other) return;
  if (other->gameObject().tag == kCoin) {
    // Taken by the bus itself, not by a wider volume riding on it.
    const Vec3 local = transform().InverseTransformPoint(other->gameObject().transform().position());
    if (std::abs(local.x) > kCoinReach.x || std::abs(local.z) > kCoinReach.z) return;
    other->gameObject().SetActive(false);
    ExtraSoundPlay(3);
    return;
  }
  if (isFinished || other->gameObject().tag != kFinish) return;
  // The bus is in the bay when its whole footprint lies inside the bay's
  // volume: touching the bay with a wider volume riding on the bus (the
  // proximity view) or with the nose only does not count.
  GameObject& bay = other->gameObject();
  Vec3 half{0.5f, 0.5f, 0.5f};
  Vec3 centre{0, 0, 0};
  if (auto* box = dynamic_cast<BoxCollider*>(other)) {
    half = box->size() * 0.5f;
    centre = box->center();
  }
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      const Vec3 corner = transform().TransformPoint({sx * footprint.x, 0.f, sz * footprint.y});
      const Vec3 local = bay.transform().InverseTransformPoint(corner);
      if (std::abs(local.x - centre.x) > half.x || std::abs(local.z - centre.z) > half.z) return;
    }
  finish(bay);
}

void PlayerParkingMode::finish(GameObject& bay) {
  isFinished = true;
  spdlog::info("Finsh");
  if (Rigidbody* b = body()) b->setKinematic(true);
  // Parked is parked: the level timer stops here, as it does while a stop
  // holds the bus, so a course finished in its last seconds is not failed
  // during the cut-scene.
  GameManager::Instance().isTime = false;
  // The cut-scene shows the bus in the bay, without the proximity picture
  // over it.
  for (CameraMirrorOn* view : gameObject().GetComponentsInChildren<CameraMirrorOn>()) view->gameObject().SetActive(false);
  gameCompleteCort = StartCoroutine(LevelCompleteCall());
  StartCoroutine(Confetti(Ref<GameObject>(&bay)));
}

Routine PlayerParkingMode::LevelCompleteCall() {
  spdlog::info("GameCompleteCall");
  GameController* gc = controller();
  if (gc) setActive(gc->gameObjs.screenControls.get(), false);
  hideHud(true);
  setActive(cutScene.get(), true);
  co_await Wait(1.f);

  if (gc) setActive(gc->cameraObjs.rccCamera.get(), false);
  if (cutScene && cutScene->childCount() > 1) cutScene->child(1)->SetActive(true);
  co_await Wait(15.f);

  if (extraSound) extraSound->loop = false;
  setActive(cutScene.get(), false);
  if (gc) setActive(gc->cameraObjs.rccCamera.get(), true);
  hideHud(false);
  if (!isSkipBtn) complete();
}

void PlayerParkingMode::hideHud(bool hide) {
  GameController* gc = controller();
  if (!hide) {
    for (const Ref<GameObject>& g : hiddenHud_) setActive(g.get(), true);
    hiddenHud_.clear();
    if (hiddenBanner_ && gc) gc->ShowAds(AdsType::showRTopBanner);
    hiddenBanner_ = false;
    return;
  }
  for (const Ref<GameObject>& g : hideDuringCutScene)
    if (g && g->activeSelf()) {
      g->SetActive(false);
      hiddenHud_.push_back(g);
    }
  // The cut-scene's bars show alone: the banner goes too, and comes back
  // after it only if it was showing.
  if (gc && !hiddenBanner_ && AdsPort::get().topRightBannerShown()) {
    gc->ShowAds(AdsType::hideRTopBanner);
    hiddenBanner_ = true;
  }
}

Routine PlayerParkingMode::Confetti(Ref<GameObject> finishObj) {
  co_await Wait(1.f);
  GameObject* confetti = finishObj && finishObj->childCount() > 0 ? finishObj->child(0) : nullptr;
  setActive(confetti, true);
  ExtraSoundPlay(1);
  co_await Wait(0.7f);
  // The celebration loop plays whatever the sound switch says; a skipped
  // cut-scene has already ended the celebration.
  if (!isSkipBtn && takeClip(2)) {
    extraSound->loop = true;
    extraSound->Play();
  }
  co_await Wait(0.2f);
  confetti = finishObj && finishObj->childCount() > 0 ? finishObj->child(0) : nullptr;
  if (confetti && confetti->childCount() > 1) confetti->child(1)->SetActive(true);
}

void PlayerParkingMode::GameCompleteBtn() {
  if (isSkipBtn) return;  // one skip completes once
  isSkipBtn = true;
  if (extraSound) extraSound->loop = false;
  setActive(cutScene.get(), false);
  GameController* gc = controller();
  if (gc) setActive(gc->cameraObjs.rccCamera.get(), true);
  StopCoroutine(gameCompleteCort);
  hideHud(false);
  complete();
}

void PlayerParkingMode::complete() {
  if (GameController* gc = controller()) gc->GameComplete();
}

// Sounds ---------------------------------------------------------------------------
bool PlayerParkingMode::takeClip(int clip) {
  if (!extraSound || clip < 0 || clip >= static_cast<int>(clips.size())) return false;
  extraSound->clip = clips[static_cast<size_t>(clip)];
  return true;
}

void PlayerParkingMode::ExtraSoundPlay(int sound) {
  if (!GameManager::Instance().isSound || !extraSound) return;
  if (sound == 1) extraSound->loop = false;
  if (takeClip(sound)) extraSound->Play();
}

void PlayerParkingMode::describe(TypeBuilder<PlayerParkingMode>& d) {
  d.field("hurdleColCount_", &PlayerParkingMode::hurdleColCount_, "hurdles touched");
  d.field("reSpawn", &PlayerParkingMode::reSpawn, "chances left");
  d.field("gameController", &PlayerParkingMode::gameController, "level controller");
  d.field("extraSound", &PlayerParkingMode::extraSound, "plays the parking sounds");
  d.field("clips", &PlayerParkingMode::clips, "hurdle, finish, celebration loop, coin, respawn");
  d.field("reSpawntxt", &PlayerParkingMode::reSpawntxt, "chances left as a number");
  d.field("LeftChancesTxt", &PlayerParkingMode::LeftChancesTxt, "chances notice text");
  d.field("cutScene", &PlayerParkingMode::cutScene, "finish cut-scene");
  d.field("leftChancesObj", &PlayerParkingMode::leftChancesObj, "chances notice");
  d.field("hideDuringCutScene", &PlayerParkingMode::hideDuringCutScene, "HUD parts hidden during the cut-scene");
  d.field("isFinished", &PlayerParkingMode::isFinished, "the finish bay was reached");
  d.field("isSkipBtn", &PlayerParkingMode::isSkipBtn, "the cut-scene was skipped");
  d.field("footprint", &PlayerParkingMode::footprint, "half width and half length of the bus, units");
  d.method("ReSpawnBtn", &PlayerParkingMode::ReSpawnBtn);
  d.method("GameCompleteBtn", &PlayerParkingMode::GameCompleteBtn);
  d.method("ExtraSoundPlay", &PlayerParkingMode::ExtraSoundPlay);
  d.method("offChances", &PlayerParkingMode::offChances);
}

}  // namespace cb
