// The three bus prefabs against the scene contract the level, stops and
// garage rely on, and the Bus component's rules on a loaded prefab.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/Bus.h"
#include "vehicle/OmniVehicleInput.h"
#include "vehicle/WheelParts.h"

namespace cb::test {
namespace {

// The parameter is the bus number, which also picks the prefab: 2 loads "buses/bus2".
class BusPrefabTest : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusPrefabTest, KeepsTheBusSceneContract) {
  const int n = GetParam();
  GameObject* root = InstantiatePrefab("buses/bus" + std::to_string(n));
  ASSERT_NE(root, nullptr);
  frames(1);
  EXPECT_EQ(root->tag, "Player");
  EXPECT_NE(root->GetComponent<Rigidbody>(), nullptr);
  EXPECT_NE(root->GetComponent<OmniVehicleInput>(), nullptr);

  GameObject* model = root->child(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->tag, "Buses");
  Bus* bus = model->GetComponent<Bus>();
  ASSERT_NE(bus, nullptr);
  ASSERT_GE(model->childCount(), 8u);
  EXPECT_NE(model->child(0)->GetComponent<MeshRenderer>(), nullptr);  // body
  EXPECT_NE(model->child(1)->GetComponent<MeshRenderer>(), nullptr);  // sticker
  ASSERT_EQ(model->child(2)->childCount(), 4u);                        // tyres
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(model->child(2)->child(i)->GetComponent<MeshRenderer>(), nullptr);
  for (size_t i : {5u, 6u, 7u}) EXPECT_NE(model->child(i), nullptr);  // garage camera markers

  // The body model and its children by index.
  GameObject* body = GameObject::FindWithTag("BusChild");
  ASSERT_NE(body, nullptr);
  ASSERT_GE(body->childCount(), 5u);
  EXPECT_NE(body->child(0)->GetComponent<Camera>(), nullptr);           // stop view
  EXPECT_FALSE(body->child(1)->activeSelf());                         // open door
  EXPECT_NE(body->child(2)->GetComponent<MeshRenderer>(), nullptr);     // closed door
  EXPECT_NE(body->child(4)->GetComponent<MeshRenderer>(), nullptr);     // glass

  GameObject* door = GameObject::FindWithTag("BusDoor");
  ASSERT_NE(door, nullptr);
  ASSERT_NE(door->GetComponent<BoxCollider>(), nullptr);
  EXPECT_TRUE(door->GetComponent<BoxCollider>()->isTrigger());
  // Only bus 1 has a separately coloured door, so the object must be there for 1 and absent for 0
  // and 2.
  EXPECT_EQ(GameObject::FindWithTag("BusDoorColor") != nullptr, n == 1);

  GameObject* base = GameObject::Find("ve_Bus_SP_collider_base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->tag, "Player");  // what the zones see, also where the root says "BusPlayer"
  ASSERT_NE(base->GetComponent<BoxCollider>(), nullptr);
  // The collider sits on a child object but has to belong to the root's body, or contacts would
  // not act on the bus.
  EXPECT_EQ(base->GetComponent<BoxCollider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());

  // Five of everything the garage sells, three cameras, a horn, braked wheels.
  EXPECT_EQ(bus->Color.size(), 5u);
  EXPECT_EQ(bus->Stickers.size(), 5u);
  EXPECT_EQ(bus->Tyre.size(), 5u);
  EXPECT_EQ(bus->Steering.size(), 5u);
  ASSERT_EQ(bus->Horn.size(), 5u);
  for (auto& h : bus->Horn) EXPECT_NE(h, nullptr);
  EXPECT_NE(bus->horn.get(), nullptr);
  ASSERT_EQ(bus->cameras_.size(), 3u);
  EXPECT_EQ(root->GetComponentsInChildren<WheelCollider>().size(), 4u);
  EXPECT_GE(root->GetComponentsInChildren<AddBrakeTorque>(true).size(), 2u);
  EXPECT_FALSE(root->GetComponentsInChildren<WheelRotation>(true).empty());
  EXPECT_NE(root->GetComponentInChildren<steering>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buses, BusPrefabTest, ::testing::Values(0, 1, 2));

// Runs Bus on a scene loaded from disk. The rules read the GameManager singleton, which outlives
// each engine, so it is reset on both sides of a test; sound is switched on because the horn stays
// silent without it.
class BusRulesTest : public EngineTest {
 protected:
  BusRulesTest() {
    GameManager::Instance().resetForTests();
    GameManager::Instance().isSound = true;
  }
  ~BusRulesTest() override {
    // The engine goes first, so that its scene is gone before the game state is reset and the
    // assets folder it was given is deleted.
    engine.reset();
    GameManager::Instance().resetForTests();
    std::error_code ec;
    // The error-code form does not throw on a file system error; an exception leaving a destructor
    // would end the whole test run.
    std::filesystem::remove_all(dir_, ec);
  }

  /// Loads a one-bus scene under the given scene name (the tyre rule looks
  /// at it), from a scratch assets folder that borrows the real prefabs and sounds.
  Bus* loadBus(int n, const char* scene = "Environment") {
    namespace fs = std::filesystem;
    // Read while the old engine still exists. On a second call that engine already uses the
    // scratch folder, which does no harm: the path is needed only while dir_ is empty, when the
    // links are made.
    const fs::path real = fs::absolute(engine->assetsDir());
    if (dir_.empty()) {
      // The process id keeps test processes running at the same time out of each other's folders.
      dir_ = fs::temp_directory_path() / ("citybus_bus_rules_" + std::to_string(::getpid()));
      fs::create_directories(dir_ / "scenes");
      std::ofstream(dir_ / "scenes" / "build.json") << R"(["Environment", "menu"])";
      for (const char* d : {"prefabs", "sounds", "materials", "textures", "models"})
        if (fs::exists(real / d)) fs::create_directory_symlink(real / d, dir_ / d);
    }
    // For n = 2 this writes {"objects": [{"prefab": "buses/bus2", "name": "Bus"}]}. The stream is
    // a temporary, so the file is flushed and closed at the end of the statement, before the scene
    // is loaded.
    std::ofstream(dir_ / "scenes" / (std::string(scene) + ".json"))
        << R"({"objects": [{"prefab": "buses/bus)" << n << R"(", "name": "Bus"}]})";
    // Destroys the old engine before the new one is built; the assignment alone would build the
    // new one while the old was still alive.
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir_});
    // Must be stored before the load, since the bus takes its number from it as it wakes.
    store.setInt("SelectedBus", n);
    EXPECT_EQ(engine->scenes().loadNow(scene), "");
    frames(1);
    root = GameObject::Find("Bus");
    return root ? root->child(0)->GetComponent<Bus>() : nullptr;
  }
  Color bodyColour(Bus* b) { return b->gameObject().child(0)->GetComponent<MeshRenderer>()->sharedMaterial().color; }
  // Set by loadBus() and owned by the current engine's scene, so another loadBus() replaces it,
  // and Bus pointers from the earlier call are no longer valid.
  GameObject* root = nullptr;

 private:
  std::filesystem::path dir_;
};

TEST_F(BusRulesTest, AwakeTakesTheBusNumberFromTheSavedChoice) {
  loadBus(2);
  EXPECT_EQ(GameManager::Instance().bus.number, 2);
}

TEST_F(BusRulesTest, SetBusPropertiesAppliesEveryPartForBusesZeroToTwoOnly) {
  Bus* b = loadBus(0);
  auto& parts = GameManager::Instance().bus;
  parts.color = 3;
  parts.sticker = 2;
  parts.steering = 4;
  parts.horn = 1;
  for (int number : {0, 1, 2, 3}) {
    SCOPED_TRACE(number);
    // Back to part 0 before each number. Without this, number 3 would still show the parts applied
    // for number 2 and the check that nothing is applied would fail.
    b->SetColor(0);
    b->SetSteering(0);
    b->SetHorn(0);
    b->SetSticker(0);
    parts.number = number;
    b->SetBusProperties();
    const bool applies = number <= 2;
    EXPECT_EQ(bodyColour(b) == b->Color[3], applies);
    EXPECT_EQ(b->Steering[4]->activeSelf(), applies);
    // Wheel 4 replaces wheel 0 instead of showing beside it; for number 3, wheel 0 stays.
    EXPECT_EQ(b->Steering[0]->activeSelf(), !applies);
    EXPECT_EQ(b->horn->clip == b->Horn[1], applies);
    EXPECT_EQ(b->gameObject().child(1)->GetComponent<MeshRenderer>()->materials[0] == b->Stickers[2], applies);
  }
}

TEST_F(BusRulesTest, TyresChangeOnlyInTheMenuScene) {
  for (const char* scene : {"Environment", "menu"}) {
    SCOPED_TRACE(scene);
    Bus* b = loadBus(0, scene);
    GameObject* tyre = b->gameObject().child(2)->child(0);
    const MaterialRef before = tyre->GetComponent<MeshRenderer>()->materials[0];
    b->SetTyres(3);
    const MaterialRef after = tyre->GetComponent<MeshRenderer>()->materials[0];
    EXPECT_EQ(after == b->Tyre[3], std::string(scene) == "menu");
    if (std::string(scene) != "menu") {
      // Outside the menu it is not enough that tyre 3 is missing: the material must be the very
      // one from before the call.
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(BusRulesTest, BusOneDoorKeepsTheSavedColourWhileThePreviewChanges) {
  Bus* b = loadBus(1);
  // The saved colour is 2 and the previewed one 4: the body takes the preview, the door stays with
  // the saved one.
  GameManager::Instance().bus.color = 2;
  b->SetColor(4);
  EXPECT_EQ(bodyColour(b), b->Color[4]);
  auto* door = GameObject::FindWithTag("BusDoorColor")->GetComponent<MeshRenderer>();
  EXPECT_EQ(door->sharedMaterial().color, b->Color[2]);
}

TEST_F(BusRulesTest, HornIsNotRestartedWhilePlayingAndSilentWithSoundOff) {
  Bus* b = loadBus(0);
  GameManager::Instance().bus.horn = 2;
  b->HornPlay();
  ASSERT_TRUE(b->horn->isPlaying());
  EXPECT_EQ(b->horn->clip, b->Horn[2]);
  advance(0.3);
  const float t = b->horn->time();
  ASSERT_GT(t, 0.2f);
  b->HornPlay();  // held button: the same sound goes on
  // No frame runs between the two readings, so the time must be unchanged; a restart would put it
  // back near 0, well below the 0.2 s already checked.
  EXPECT_NEAR(b->horn->time(), t, 1e-4f);
  b->HornStop();
  EXPECT_FALSE(b->horn->isPlaying());
  GameManager::Instance().isSound = false;
  b->HornPlay();
  // Choosing a horn with sound off still sets the clip, here from 2 to 4, but does not play it.
  b->CheckHornSound(4);
  EXPECT_FALSE(b->horn->isPlaying());
  EXPECT_EQ(b->horn->clip, b->Horn[4]);  // the clip is still chosen
}

TEST_F(BusRulesTest, CameraSwitchCyclesThreeCamerasForKnownBusesOnly) {
  Bus* b = loadBus(0);
  // One digit per camera in list order, 1 for active: "010" means that only the second is on.
  auto on = [&] {
    std::string s;
    for (auto& c : b->cameras_) s += c->activeSelf() ? '1' : '0';
    return s;
  };
  ASSERT_EQ(on(), "100");
  const char* cycle[] = {"010", "001", "100"};
  for (const char* expect : cycle) {
    b->CameraSwitch();
    EXPECT_EQ(on(), expect);
  }
  // Number 3 is outside the known buses, so the switch leaves the first camera on.
  GameManager::Instance().bus.number = 3;
  b->CameraSwitch();
  EXPECT_EQ(on(), "100");
  GameManager::Instance().bus.number = 0;
  // With no camera active there is none to step on from, so the switch turns nothing on, even for
  // a known bus.
  for (auto& c : b->cameras_) c->SetActive(false);
  b->CameraSwitch();
  EXPECT_EQ(on(), "000");
}

}  // namespace
}  // namespace cb::test
