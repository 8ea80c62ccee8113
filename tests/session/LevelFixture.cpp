/*
 * Sets up a small game in a temporary folder and builds a level scene in code, so that the
 * controller can be tested without the shipped scenes. The constructor writes empty scene files
 * and starts a new engine on them; build() then creates the levels, buses, panels, map and cameras
 * and hands them to the controller, which wakes last. Tests step the engine and read the public
 * pointers, the saved values and the recorded ads, events and scene loads.
 */
#include "tests/session/LevelFixture.h"

#include <fstream>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/minimap/MiniMap.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/AdsPort.h"
#include "session/RoutePort.h"

namespace cb::test {
namespace {
void write(const std::filesystem::path& p, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // the engine reads it.
  std::ofstream(p) << text;
}
GameObject* make(const std::string& name, GameObject* parent, bool active = true) {
  GameObject* g = GameObject::Create(name, parent);
  g->SetActive(active);
  return g;
}
Text* text(const std::string& name, GameObject* parent) {
  return make(name, parent)->AddComponent<Text>();
}
}  // namespace

LevelTest::LevelTest() {
  // The process id and the test's name keep test runs going on side by side out of each other's
  // folders.
  dir_ = std::filesystem::temp_directory_path() /
         ("citybus_level_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir_ / "scenes");
  write(dir_ / "scenes/build.json",
        R"({"scenes": ["splash", "menu", "Environment", "BusParkingMode"]})");
  for (const char* s : {"splash", "menu", "Environment", "BusParkingMode"})
    write(dir_ / "scenes" / (std::string(s) + ".json"), R"({"objects": []})");
  // Assigning the new engine directly would construct it while the old one still lives; the reset
  // makes sure there is only one at a time.
  engine.reset();
  engine = std::make_unique<Engine>(EngineConfig{dir_});
  AdsPort::install(nullptr);
  RoutePort::install(nullptr);
  // Loaded before the callback is added, so loadedScenes holds only the loads that come after the
  // fixture's own.
  engine->scenes().loadNow("Environment");
  engine->scenes().onSceneLoaded.push_back([this](const std::string& name) {
    loadedScenes.push_back(name);
    loadTimes.push_back(engine->clock().unscaledTime);
  });
}

LevelTest::~LevelTest() {
  // The installed port points into this fixture, so it is taken out before the members go. The
  // engine is closed before its folder is removed, and a failed removal is ignored.
  AdsPort::install(nullptr);
  RoutePort::install(nullptr);
  engine.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Unscaled time goes on while the game is frozen, so waits can be measured behind a stopped panel.
double LevelTest::now() const { return engine->clock().unscaledTime; }

void LevelTest::installAds(bool ready) {
  interReady = ready;
  AdsPort::install(&fakeAds_);
}

std::vector<double> LevelTest::adCalls(AdsType type, double since) const {
  std::vector<double> out;
  for (const AdCall& c : ads)
    if (c.type == type && c.when >= since - 1e-9) out.push_back(c.when);
  return out;
}

int LevelTest::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

void LevelTest::build(const std::vector<LevelPlan>& plans) {
  // Inactive until the end of build(), so the controller does not wake while its references are
  // still empty.
  root = make("GameController", nullptr, false);
  gc = root->AddComponent<GameController>();

  GameObject* levelsRoot = make("Levels", nullptr);
  for (size_t i = 0; i < plans.size(); ++i) {
    GameObject* obj = make("Level" + std::to_string(i), levelsRoot, false);
    // The order matters: the pick-up is child 0 and the drop-off child 1, and they are found by
    // index.
    make("PickUp", obj);
    make("DropOff", obj, false);
    GameObject* start = make("Start" + std::to_string(i), levelsRoot);
    // The height of 5 differs from the buses' 1.5 on purpose of the layout test, which can then
    // tell whose height was kept.
    start->transform().setPosition({10.f * i, 5.f, 20.f});
    start->transform().setEulerAngles({0, 90, 0});
    Levels lv;
    lv.isTime = plans[i].timed;
    lv.maxTime_ = plans[i].maxTime;
    lv.isInstruction = plans[i].instruction;
    lv.instructionText_ = "Drive to stop " + std::to_string(i);
    lv.reward_ = plans[i].reward;
    lv.busPosition_ = start;
    lv.LevelObj = obj;
    gc->levels.push_back(lv);
    levelObjs.push_back(obj);
  }
  for (int b = 0; b < 3; ++b) {
    GameObject* bus = make("Bus" + std::to_string(b), nullptr, b == 0);
    bus->tag = "Player";
    bus->transform().setPosition({0, 1.5f, 0});
    // Made before the seat mount further down, so the model stays child 0 of its bus.
    make("Model", bus);
    buses.push_back(bus);
    gc->buses_.push_back(bus);
  }

  GameObject* canvas = make("Canvas", nullptr);
  instructions = make("Instructions", canvas, false);
  levelComplete = make("LevelComplete", canvas, false);
  levelFailed = make("LevelFailed", canvas, false);
  gamePaused = make("Paused", canvas, false);
  loading = make("Loading", canvas, false);
  gameComplete = make("GameComplete", canvas, false);
  screenControls = make("Controls", canvas);
  timerBox = make("TimerBox", canvas);
  // Only the inner frame is handed to the controller; the box around it is its parent.
  timeObj = make("TimerFrame", timerBox, false);
  fps = make("Fps", canvas, false);
  gc->gamepopup.Instructions_ = instructions;
  gc->gamepopup.levelComplete = levelComplete;
  gc->gamepopup.levelFailed = levelFailed;
  gc->gamepopup.gamePaused = gamePaused;
  gc->gamepopup.loading_ = loading;
  gc->gamepopup.gameComplete_ = gameComplete;
  gc->gameObjs.screenControls = screenControls;
  gc->gameObjs.timeObj = timeObj;
  gc->FpsObj = fps;
  gc->textObj.timeTxt = text("Time", timeObj);
  gc->textObj.instruction_ = text("InstructionText", instructions);
  for (int i = 0; i < 3; ++i) {
    gc->textObj.levelTxt.push_back(text("LevelTxt" + std::to_string(i), canvas));
    gc->textObj.rewardTxt.push_back(text("RewardTxt" + std::to_string(i), canvas));
    gc->textObj.totalCoinTxt.push_back(text("CoinTxt" + std::to_string(i), canvas));
  }

  miniMapRoot = make("MiniMap", nullptr);
  miniMapRoot->AddComponent<MiniMap>();
  // The controller is given this canvas, and the MiniMap component is found on its parent.
  miniMapCanvas = make("MapCanvas", miniMapRoot);
  miniMapCanvas->AddComponent<MiniMapCanvas>();
  simpleMap = make("Simple", miniMapCanvas);
  vrMap = make("Viewer", miniMapCanvas, false);
  gc->gameObjs.miniMap_ = miniMapCanvas;
  gc->gameObjs.miniMapSimple_ = simpleMap;
  gc->gameObjs.vrmodeMiniMap_ = vrMap;

  GameObject* pause = make("PauseToggles", canvas);
  toggleTilt = make("Tilt", pause);
  toggleTap = make("Tap", pause);
  toggleSteering = make("Steering", pause);
  for (GameObject* t : {toggleTilt, toggleTap, toggleSteering}) make("Check", t, false);
  slider = make("Sensitivity", pause, false);
  gc->toggleButtons.tilt = toggleTilt;
  gc->toggleButtons.tap = toggleTap;
  gc->toggleButtons.steering = toggleSteering;
  gc->toggleButtons.sensitivity = slider;

  vrCamera = make("VRCamera", nullptr);
  rccCamera = make("RCCCamera", nullptr, false);
  gc->cameraObjs.VRcamera = vrCamera;
  gc->cameraObjs.rccCamera = rccCamera;
  for (int b = 0; b < 3; ++b) {
    GameObject* mount = make("Mount", buses[b]);
    // Bus 0, 1 and 2 get their mounts at z = 3, 4 and 5, so a camera on the wrong bus's mount can
    // be told by its position.
    mount->transform().setLocalPosition({0, 2.f, 3.f + b});
    gc->cameraObjs.VRcamPos.push_back(mount);
  }
  // The controller becomes active here, with all its references set. GameManager values can still
  // be changed until the first frame.
  root->SetActive(true);
}

void LevelTest::runToPlay() {
  // Stops at about 5 s of game time, when play begins. An instruction can freeze that clock first,
  // so the limit of 400 steps, 8 s of real steps, ends the loop in that case.
  for (int i = 0; i < 400 && engine->clock().time < 5.02; ++i) engine->step(0.02);
}

}  // namespace cb::test
