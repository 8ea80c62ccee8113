#pragma once
// A small career scene built in code around one GameController: levels with a
// pick-up and a drop-off stop, three buses, the panels, texts, minimap and
// driving controls, over a throw-away assets folder whose scenes are empty so
// that reloads and menu loads can be watched. The ad controller is a fake that
// records each request with the real time it was made.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "session/AdsPort.h"
#include "session/GameController.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

struct AdCall {
  AdsType type;
  double when;    ///< real seconds
};

class LevelTest : public EngineTest {
 protected:
  LevelTest();
  ~LevelTest() override;

  struct LevelPlan {
    bool timed = false;
    float maxTime = 0.f;
    bool instruction = false;
    int reward = 100;
  };
  /// Builds the scene (the controller starts on the next frame).
  void build(const std::vector<LevelPlan>& levels);
  /// Runs until the level is laid out and SetLevel has run (5 s of game time and a frame).
  void runToPlay();
  /// Installs the fake ad controller; `interReady` is what IsInterAvailable answers.
  void installAds(bool interReady);
  double now() const;
  /// Requests of one AdsType value made at or after `since`.
  std::vector<double> adCalls(AdsType type, double since = 0) const;
  int count(const std::string& event) const;

  GameController* gc = nullptr;
  GameObject* root = nullptr;
  std::vector<GameObject*> levelObjs, buses;
  GameObject *instructions = nullptr, *levelComplete = nullptr, *levelFailed = nullptr,
             *gamePaused = nullptr, *loading = nullptr, *gameComplete = nullptr,
             *screenControls = nullptr, *miniMapCanvas = nullptr, *miniMapRoot = nullptr,
             *simpleMap = nullptr, *vrMap = nullptr, *timeObj = nullptr, *timerBox = nullptr,
             *fps = nullptr, *toggleTilt = nullptr, *toggleTap = nullptr,
             *toggleSteering = nullptr, *slider = nullptr, *vrCamera = nullptr,
             *rccCamera = nullptr;
  std::vector<std::string> loadedScenes;
  std::vector<double> loadTimes;
  std::vector<AdCall> ads;
  std::vector<std::string> events;
  bool interReady = false;

 private:
  /// The fake ad controller: records what the level asks of it.
  class FakeAds final : public AdsPort {
   public:
    explicit FakeAds(LevelTest& t) : t_(t) {}
    bool exists() const override { return true; }
    void ShowAds(AdsType type) override { t_.ads.push_back({type, t_.now()}); }
    bool IsInterAvailable() const override { return t_.interReady; }
    void CustomEvent(const std::string& e) override { t_.events.push_back(e); }
    void LevelStart(int n) override { t_.events.push_back("start " + std::to_string(n)); }
    void LevelEnd(int n) override { t_.events.push_back("end " + std::to_string(n)); }
    void LevelUp(int n) override { t_.events.push_back("up " + std::to_string(n)); }

   private:
    LevelTest& t_;
  };
  FakeAds fakeAds_{*this};

  std::filesystem::path dir_;
};

}  // namespace cb::test
