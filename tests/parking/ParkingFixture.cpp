/*
 * Builds a small parking scene in code and moves its bus by hand, so tests meet real contacts,
 * timers and sounds. build() sets the shared GameManager first, wires everything while the
 * controller object is off, switches it on last and steps the engine until the controls show. The
 * helpers that move the bus use pointers filled there, so build() has to run before them. Each one
 * places the bus and then runs frames, because a contact comes from a physics step, not from the
 * move itself.
 */
#include "tests/parking/ParkingFixture.h"

#include "parking/CameraMirrorOn.h"
#include "parking/ParkingController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "session/AdsPort.h"
#include "session/GameManager.h"
#include "session/RoutePort.h"

namespace cb::test {
namespace {
// `at` is a world position even under a parent. Without it a child goes to the world origin, not
// to its parent's place.
GameObject* make(const std::string& name, GameObject* parent, bool active = true, const Vec3& at = {0, 0, 0}) {
  GameObject* g = GameObject::Create(name, parent);
  g->SetActive(active);
  g->transform().setPosition(at);
  return g;
}
BoxCollider* box(GameObject* g, const Vec3& size, bool trigger) {
  auto* b = g->AddComponent<BoxCollider>();
  b->setSize(size);
  b->setIsTrigger(trigger);
  return b;
}
AudioClipRef clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(44100 * 20, 0);  // 20 s: still sounding when looked at
  return c;
}
}  // namespace

// This state outlives a test, so it is cleared before each one. A derived fixture can still
// install its own port, since its constructor runs after this one.
ParkingTest::ParkingTest() {
  GameManager::Instance().resetForTests();
  AdsPort::install(nullptr);
  RoutePort::install(nullptr);
  AudioListener::pause = false;
}

ParkingTest::~ParkingTest() {
  GameManager::Instance().resetForTests();
  AudioListener::pause = false;
}

double ParkingTest::now() const { return engine->clock().time; }

void ParkingTest::build(int pLevel, bool soundOn) {
  GameManager& gm = GameManager::Instance();
  gm.isParkingMode = true;
  gm.PLevel = pLevel;
  gm.isSound = soundOn;

  // Stays off while it is wired, so the controllers do not start before the levels, popups and bus
  // exist.
  GameObject* root = make("GameController", nullptr, false);
  gc = root->AddComponent<GameController>();
  auto* pc = root->AddComponent<ParkingController>();
  pc->cameraDelay = 0.05f;
  pc->layoutDelay = 0.05f;

  GameObject* levels = make("Levels", nullptr);
  for (int i = 0; i < 5; ++i) {
    GameObject* lv = make("Level" + std::to_string(i), levels, false);
    // Each start has its own x, so a test can tell which level the bus returned to: level 2 gives
    // -32.
    GameObject* start = make("Start" + std::to_string(i), levels, true, {-30.f - i, 0, 0});
    Levels l;
    l.LevelObj = lv;
    l.busPosition_ = start;
    l.reward_ = 100 * (i + 1);
    gc->levels.push_back(l);
    starts.push_back(start);
  }

  GameObject* canvas = make("Canvas", nullptr);
  respawnPanel = make("Respawn", canvas, false);
  gc->gamepopup.reSpawn_ = respawnPanel;
  gc->gamepopup.loading_ = make("Loading", canvas, false);
  gc->gamepopup.levelComplete = make("LevelComplete", canvas, false);
  gc->gamepopup.gameComplete_ = make("GameComplete", canvas, false);
  gc->gameObjs.screenControls = make("Controls", canvas, false);
  chances = make("Chances", canvas, false);
  rccCamera = make("RCCCamera", nullptr, false);
  gc->cameraObjs.rccCamera = rccCamera;
  cutScene = make("CutScene", nullptr, false);
  make("Shot0", cutScene);
  make("Shot1", cutScene, false);

  bus = make("Bus", nullptr, true, {-30, 0, 0});
  bus->tag = "Player";
  make("Model", bus);
  body = bus->AddComponent<Rigidbody>();
  // There is no ground here, so gravity would pull the bus away from its place.
  body->useGravity = false;
  box(bus, {2, 2, 6}, false);
  sound = bus->AddComponent<AudioSource>();
  ppm = bus->AddComponent<PlayerParkingMode>();
  ppm->gameController = gc;
  ppm->extraSound = sound;
  ppm->footprint = {1.f, 3.f};  // the fixture bus's box
  for (const char* n : {"hurdle", "finish", "celebration", "coin", "respawn"}) ppm->clips.push_back(clip(n));
  ppm->reSpawntxt = make("Count", canvas)->AddComponent<Text>();
  ppm->LeftChancesTxt = make("ChancesText", chances)->AddComponent<Text>();
  ppm->cutScene = cutScene;
  ppm->leftChancesObj = chances;
  pauseBtn = make("Pause", canvas);
  timerPanel = make("TimerPanel", canvas);
  idleHud = make("MapLabel", canvas, false);
  ppm->hideDuringCutScene = {pauseBtn, timerPanel, idleHud};
  gc->buses_.push_back(bus);

  // Centred 6 ahead and 4 long, the volume covers 4 to 8 in front of the bus's centre, past its
  // box, which ends at 3. A hurdle under the bus in touch() is therefore outside it.
  proximity = make("Proximity", bus, true, {-30, 0, 6});  // ahead of the bus
  box(proximity, {4, 2, 4}, true);
  make("Mount", proximity, true, {-29, 3, 6});
  auto* cm = proximity->AddComponent<CameraMirrorOn>();
  mirror = make("MirrorCam", nullptr, false);
  mirrorView = make("MirrorView", canvas, false);
  cm->mirror = mirror;
  cm->mirrorView = mirrorView;

  for (int i = 0; i < 4; ++i) {
    GameObject* h = make("Cone" + std::to_string(i), nullptr, true, {20.f * (i + 1), 0, 0});
    h->tag = "parkingHurdles";
    auto* anim = h->AddComponent<Animator>();
    anim->fallDegrees = 80.f;
    anim->setEnabled(false);
    // Made before Body, because the tests look for the hit effect at child 0.
    make("Dust", h, false);
    GameObject* cone = make("Body", h, true, {20.f * (i + 1), 0.5f, 0});
    cone->tag = "parkingHurdles";
    box(cone, {1, 1, 1}, false);
    hurdles.push_back(h);
  }
  coin = make("Coin", nullptr, true, {0, 0, 40});
  coin->tag = "Coin";
  box(coin, {1, 2, 1}, true);
  finish = make("Finish", nullptr, true, {0, 0, 100});
  finish->tag = "Finsh";
  // The bay's half length is 4 and the bus's is 3: an offset of 0.9 reaches 3.9 and fits, 1.5
  // reaches 4.5 and does not.
  box(finish, {4, 3, 8}, true);
  confetti = make("Confetti", finish, false);
  make("Burst0", confetti);
  make("Burst1", confetti, false);

  root->SetActive(true);
  for (int i = 0; i < 50 && !(gc->gameObjs.screenControls && gc->gameObjs.screenControls->activeSelf()); ++i)
    engine->step(0.02);
}

// Velocity is cleared at both moves so that a push from the contact does not carry the bus off.
// The second run of frames lets the contact end, so the next touch is a new one.
void ParkingTest::touch(GameObject* target) {
  const Vec3 back = bus->transform().position();
  bus->transform().setPosition(target->transform().position() + Vec3(0, 0.5f, 0));
  body->setVelocity({0, 0, 0});
  frames(3);
  bus->transform().setPosition(back);
  body->setVelocity({0, 0, 0});
  frames(3);
}

void ParkingTest::enterFinish() {
  bus->transform().setPosition(finish->transform().position());
  body->setVelocity({0, 0, 0});
  frames(3);
}

void ParkingTest::leaveFinish() {
  bus->transform().setPosition({0, 0, 60});
  frames(3);
}

std::string ParkingTest::playing() const {
  return sound->clipPlaying() && sound->clip ? sound->clip->name : "";
}

}  // namespace cb::test
