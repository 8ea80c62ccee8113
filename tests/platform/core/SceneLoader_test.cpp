// Scene files: what loads, what is rejected and how the message points at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// A throwaway assets folder with scenes and prefabs written by the test.
class Scenes : public EngineTest {
 protected:
  // The base fixture already has an engine, but this test needs one that reads from its own
  // folder. The folder and the build list are written before that engine is made. The old engine
  // is reset first because make_unique would otherwise build the new one while the old still
  // lived.
  Scenes() {
    registerProbe();
    journal().clear();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a slash
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("citybus-scenes-" + std::to_string(::getpid()) + "-" + test);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    // The position in this list is the build index, so "first" is 0 and "second" is 1.
    write("scenes/build.json", R"({"scenes": ["first", "second"]})");
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir});
  }
  // The engine goes before the folder it was configured with.
  ~Scenes() override {
    engine.reset();
    fs::remove_all(dir);
  }
  void write(const std::string& rel, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Writing the same path again replaces the old text.
    std::ofstream(dir / rel) << text;
  }
  fs::path dir;
};

TEST_F(Scenes, FieldsReferencesAndHierarchyLoad) {
  // A points at "B/C", which comes later in the file and lies in an inactive branch, so references
  // can't be settled while A is being read. The same path fills both fields: "other" takes the
  // object and "buddy" takes the Probe on it.
  write("scenes/first.json", R"({"objects": [
    {"name": "A", "tag": "Player", "position": [1, 2, 3],
     "components": [{"type": "Probe", "fields": {
        "label": "a", "count": 4, "speed": 2.5, "numbers": [1, 2, 3],
        "other": "B/C", "buddy": "B/C"}}]},
    {"name": "B", "active": false, "children": [
      {"name": "C", "components": [{"type": "Probe", "fields": {"label": "c"}}]}]}
  ]})");
  // loadNow returns the error text, and an empty string means the scene loaded.
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  GameObject* a = GameObject::Find("A");
  ASSERT_TRUE(a);
  auto* p = a->GetComponent<Probe>();
  EXPECT_EQ(p->count, 4);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a->tag, "Player");
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  ASSERT_TRUE(p->other);
  EXPECT_EQ(p->other->name, "C");
  ASSERT_TRUE(p->buddy);
  EXPECT_EQ(p->buddy->label, "c");
  // The inactive branch was built but not woken.
  EXPECT_EQ(journal().lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

// One scene that must be refused, with the pieces of text its error has to contain. The name
// becomes part of the test's name, so it is limited to letters, digits and underscores.
struct BadScene {
  const char* name;
  const char* text;
  std::vector<const char*> mustMention;
};

class BadScenes : public Scenes, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadScenes, AreRejectedWithFileObjectAndFieldAndNothingRuns) {
  const BadScene& c = GetParam();
  // A good scene is running first, so the test can show that a refused load leaves it in place.
  write("scenes/first.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Probe", "fields": {"label": "keep"}}]}]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  // Removes the lines "keep" wrote when it woke; a line found later must come from the refused
  // load.
  journal().clear();
  write("scenes/second.json", c.text);
  LogCapture log;
  const std::string err = engine->scenes().loadNow("second");
  ASSERT_FALSE(err.empty());
  for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << err << " lacks " << m;
  EXPECT_NE(err.find("second.json"), std::string::npos) << err;
  // An empty journal shows two things: no probe of the new scene woke, and the probe of the
  // running scene was neither disabled nor destroyed.
  EXPECT_TRUE(journal().lines.empty()) << "a component of the rejected scene woke up";
  EXPECT_EQ(engine->scenes().activeName(), "first");
  EXPECT_TRUE(GameObject::Find("Keep"));
}

// Each case breaks one thing, and the expected text tells where. A nested object is named by its
// path, "Bus/Door", and a list element by its index: in [1, 2.5] the second value is no integer,
// so the error says "numbers[1]". The misspelt names are deliberate, since unknown keys, fields
// and types must be refused and not skipped.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadScenes,
    ::testing::Values(
        BadScene{"NotJson", R"({"objects": [ )", {"not valid JSON"}},
        BadScene{"WrongFieldType",
                 R"({"objects": [{"name": "Bus", "children": [{"name": "Door", "components": [{"type": "Probe", "fields": {"count": "three"}}]}]}]})",
                 {"Bus/Door", "Probe", "count", "integer"}},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "Bus", "components": [{"type": "Probe", "fields": {"cuont": 3}}]}]})",
                 {"Bus", "cuont", "unknown field"}},
        BadScene{"UnknownType",
                 R"({"objects": [{"name": "Bus", "components": [{"type": "Prbe"}]}]})",
                 {"Bus", "Prbe", "no such component"}},
        BadScene{"DanglingReference",
                 R"({"objects": [{"name": "Bus", "components": [{"type": "Probe", "fields": {"other": "Nowhere/Door"}}]}]})",
                 {"Bus", "other", "Nowhere/Door"}},
        BadScene{"ListElement",
                 R"({"objects": [{"name": "Bus", "components": [{"type": "Probe", "fields": {"numbers": [1, 2.5]}}]}]})",
                 {"numbers[1]"}},
        BadScene{"MissingName", R"({"objects": [{"tag": "x"}]})", {"name"}},
        BadScene{"MisspeltKey", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
                 {"postion"}},
        BadScene{"MissingPrefab", R"({"objects": [{"prefab": "nothere"}]})", {"nothere"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, LoadDestroysEverythingButSurvivorsAndNullsHandles) {
  write("scenes/first.json", R"({"objects": [{"name": "Old", "components": [{"type": "Probe"}]}]})");
  write("scenes/second.json", R"({"objects": [{"name": "New"}]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  // Made in code and not by the scene file, then marked to outlive the change of scene.
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->DontDestroyOnLoad();
  // The handles turn false when their target is destroyed, which a raw pointer could not show, so
  // what is checked after the load goes through them.
  Ref<GameObject> old(GameObject::Find("Old"));
  Ref<Probe> oldProbe(old->GetComponent<Probe>());
  Ref<GameObject> keep(keeper);
  // The call only asks for the load. The old scene stays whole until the frame ends, so code later
  // in the same frame can still use its objects.
  SceneManager::LoadScene(1);  // by build index
  EXPECT_TRUE(old);  // happens at the end of the frame
  frames(1);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "second");
  EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
  EXPECT_FALSE(old);
  EXPECT_FALSE(oldProbe);
  EXPECT_TRUE(keep);
  EXPECT_TRUE(GameObject::Find("New"));
}

TEST_F(Scenes, BackgroundLoadCompletesOnALaterFrame) {
  write("scenes/first.json", R"({"objects": []})");
  write("scenes/second.json", R"({"objects": [{"name": "New"}]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  auto op = SceneManager::LoadSceneAsync("second");
  // One frame is not enough to finish the load; until it is done the first scene stays active, and
  // the second frame completes the switch.
  frames(1);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "first");
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->error.empty());
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "second");
}

TEST_F(Scenes, PrefabInstancesTakeOverridesAndKeepInnerReferences) {
  // Paths inside a prefab start below its root: "Body/Door" is looked up under Car, whatever the
  // instance is called.
  write("prefabs/car.json", R"({"root": {"name": "Car", "components": [
      {"type": "Probe", "fields": {"label": "car", "other": "Body/Door"}}],
    "children": [{"name": "Body", "children": [
      {"name": "Door", "components": [{"type": "Probe", "fields": {"label": "door"}}]}]}]}})");
  // The "path" of an override is also relative to the instance, but the value "Target" names an
  // object of the scene outside the car. Car2 has no overrides and serves as the control: its door
  // must keep count 0 while the door of Car1 gets 7.
  write("scenes/first.json", R"({"objects": [
    {"name": "Target"},
    {"prefab": "car", "name": "Car1", "position": [5, 0, 0],
     "set": [{"path": "Body/Door", "component": "Probe", "fields": {"count": 7, "other": "Target"}},
             {"path": "Body", "active": false}]},
    {"prefab": "car", "name": "Car2"}
  ]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  GameObject* car1 = GameObject::Find("Car1");
  ASSERT_TRUE(car1);
  EXPECT_EQ(car1->transform().position().x, 5.f);
  GameObject* door1 = car1->findChild("Body/Door");
  EXPECT_EQ(door1->GetComponent<Probe>()->count, 7);
  EXPECT_EQ(door1->GetComponent<Probe>()->other->name, "Target");
  EXPECT_FALSE(car1->findChild("Body")->activeSelf());
  // Each instance's inner reference points into that instance.
  GameObject* car2 = GameObject::Find("Car2");
  // Both cars hold a "Body/Door", so comparing pointers is what tells a reference into the right
  // instance from one into the other.
  EXPECT_EQ(car1->GetComponent<Probe>()->other.get(), door1);
  EXPECT_EQ(car2->GetComponent<Probe>()->other.get(), car2->findChild("Body/Door"));
  EXPECT_EQ(car2->findChild("Body/Door")->GetComponent<Probe>()->count, 0);

  // An instance made at run time has to settle its inner references in the same way, without a
  // scene load around it.
  GameObject* spawned = InstantiatePrefab("car");
  ASSERT_TRUE(spawned);
  EXPECT_EQ(spawned->GetComponent<Probe>()->other.get(), spawned->findChild("Body/Door"));
}

TEST_F(Scenes, PrefabPathsFromTheRootReachTheSceneItIsPlacedIn) {
  // A panel prefab wired to the scene's controller, placed directly and
  // through a HUD prefab that holds it.
  write("prefabs/panel.json", R"({"root": {"name": "Panel", "components": [
      {"type": "Probe", "fields": {"label": "panel", "other": "/Controller", "buddy": "Ok"}}],
    "children": [{"name": "Ok", "components": [{"type": "Probe"}]}]}})");
  // The panel sits in the HUD under the name "Result", so its own paths have to work one prefab
  // deeper.
  write("prefabs/hud.json", R"({"root": {"name": "HUD", "components": [
      {"type": "Probe", "fields": {"other": "/Controller/Sound"}}],
    "children": [{"prefab": "panel", "name": "Result"}]}})");
  // The controller comes after the prefabs that point at it, so the order in the file must not
  // matter.
  write("scenes/first.json", R"({"objects": [
    {"prefab": "hud"},
    {"prefab": "panel", "name": "Loose"},
    {"name": "Controller", "children": [{"name": "Sound"}]}
  ]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  GameObject* controller = GameObject::Find("Controller");
  ASSERT_TRUE(controller);
  GameObject* hud = GameObject::Find("HUD");
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->GetComponent<Probe>()->other.get(), controller->findChild("Sound"));
  GameObject* nested = hud->findChild("Result");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->GetComponent<Probe>()->other.get(), controller);
  // The inner path still starts at the panel and not at the HUD that holds it.
  EXPECT_EQ(nested->GetComponent<Probe>()->buddy.get(), nested->findChild("Ok")->GetComponent<Probe>());
  EXPECT_EQ(GameObject::Find("Loose")->GetComponent<Probe>()->other.get(), controller);

  // Made at run time, the prefab finds the running scene's object.
  GameObject* spawned = InstantiatePrefab("panel");
  ASSERT_TRUE(spawned);
  EXPECT_EQ(spawned->GetComponent<Probe>()->other.get(), controller);

  // A scene without the object the prefab needs does not load, and says which.
  write("scenes/second.json", R"({"objects": [{"prefab": "hud"}]})");
  // This scene has the HUD but no controller. The error must quote the path as the prefab wrote
  // it, slash included.
  const std::string err = engine->scenes().loadNow("second");
  EXPECT_NE(err.find("'/Controller/Sound'"), std::string::npos) << err;
}

TEST_F(Scenes, PrefabThatContainsItselfIsRejected) {
  // Expanding this prefab would never end, since each copy asks for another; the loader has to
  // stop and report the nesting.
  write("prefabs/loop.json", R"({"root": {"name": "L", "children": [{"prefab": "loop"}]}})");
  write("scenes/first.json", R"({"objects": [{"prefab": "loop"}]})");
  EXPECT_NE(engine->scenes().loadNow("first").find("nest"), std::string::npos);
}

TEST_F(Scenes, EventBindingsAreCheckedAtLoadAndCallTheirOperation) {
  // Puts one binding, given as a JSON object, into the onClick list of a scene that is otherwise
  // the same for all cases. The text added after the binding closes the brackets opened before it.
  auto scene = [](const char* binding) {
    return std::string(R"({"objects": [{"name": "GameController", "components": [{"type": "Probe"}]},
      {"name": "Button", "components": [{"type": "Holder", "fields": {"onClick": [)") +
           binding + "]}}]}]}";
  };
  class Holder : public Component {
   public:
    Event onClick;
    static void describe(TypeBuilder<Holder>& d) { d.field("onClick", &Holder::onClick); }
  };
  // Keeps the type from being added twice if the test is repeated in one process.
  static bool registered = false;
  if (!registered) TypeRegistry::instance().add<Holder>("Holder");
  registered = true;

  write("scenes/first.json", scene(R"({"target": "GameController", "component": "Probe", "method": "Add", "arg": 3})"));
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  // The binding carries its own argument, so Invoke takes none: Add(3) brings the count from 0 to
  // 3.
  GameObject::Find("Button")->GetComponent<Holder>()->onClick.Invoke();
  EXPECT_EQ(GameObject::Find("GameController")->GetComponent<Probe>()->count, 3);

  // The cases fail in turn on the method's name, a missing argument, an argument of the wrong type
  // and a target without the component. They are found while loading, before the event is ever
  // invoked.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"({"target": "GameController", "component": "Probe", "method": "Pause"})", "no operation 'Pause'"},
      {R"({"target": "GameController", "component": "Probe", "method": "Add"})", "needs an argument"},
      {R"({"target": "GameController", "component": "Probe", "method": "Add", "arg": "x"})", "takes int"},
      {R"({"target": "Button", "component": "Probe", "method": "Ping"})", "has no Probe"},
  };
  for (auto& [binding, why] : bad) {
    write("scenes/second.json", scene(binding));
    const std::string err = engine->scenes().loadNow("second");
    EXPECT_NE(err.find(why), std::string::npos) << binding << " -> " << err;
    // The error must also name the field that holds the binding, not just the reason.
    EXPECT_NE(err.find("onClick"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// Every field a component declares reads back what it writes, so the loader,
// the inspector and saved copies of objects agree on one description.
TEST_F(Scenes, DeclaredFieldsRoundTripThroughTheirWrittenForm) {
  // The values differ from Probe's defaults, so a field left out of the writing or the reading
  // would show as a difference.
  write("scenes/first.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {
       "label": "a", "count": -7, "speed": 0.25, "numbers": [4, 5], "other": "B", "buddy": "B"}}]},
    {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]}]})");
  ASSERT_EQ(engine->scenes().loadNow("first"), "");
  auto* a = GameObject::Find("A")->GetComponent<Probe>();
  const TypeInfo* info = TypeRegistry::instance().find("Probe");
  const json written = writeFields(*info, a);
  // A reference is written as the path of its object, which is the form scene files use.
  EXPECT_EQ(written["other"], "B");
  EXPECT_EQ(written["numbers"], json::array({4, 5}));

  GameObject* copy = GameObject::Create("Copy");
  auto* c = copy->AddComponent<Probe>();
  LoadContext ctx;
  // Paths are turned into objects through this function, so it has to be in place before
  // resolveAll runs.
  ctx.resolver = [](const std::string& p) { return GameObject::Find(p); };
  readFields(*info, c, written, ctx);
  ctx.resolveAll();
  // Writing the copy again compares all declared fields at once. The written form holds only
  // paths, so the next line checks that "buddy" really points at the component on B.
  EXPECT_EQ(writeFields(*info, c), written);
  EXPECT_EQ(c->buddy.get(), GameObject::Find("B")->GetComponent<Probe>());
}

}  // namespace
}  // namespace cb::test
