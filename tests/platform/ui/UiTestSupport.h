#pragma once
// A canvas fixture for widget tests: a recorder component that bound UI
// events call, and pointer helpers that press, drag and release through the
// real Input facade one simulated frame at a time.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

/// What the scene's bindings called, in order.
class UiRecorder : public Component {
 public:
  std::vector<std::string> calls;
  std::vector<float> values;
  std::vector<bool> flags;
  void Hit() { calls.push_back("Hit"); }
  void Down() { calls.push_back("Down"); }
  void Up() { calls.push_back("Up"); }
  void Value(float v) { values.push_back(v); }
  void Flag(bool b) { flags.push_back(b); }
  static void describe(TypeBuilder<UiRecorder>& d) {
    d.method("Hit", &UiRecorder::Hit);
    d.method("Down", &UiRecorder::Down);
    d.method("Up", &UiRecorder::Up);
    d.method("Value", &UiRecorder::Value);
    d.method("Flag", &UiRecorder::Flag);
  }
};

class UiTest : public EngineTest {
 protected:
  UiTest() {
    if (!TypeRegistry::instance().find("UiRecorder")) TypeRegistry::instance().add<UiRecorder>("UiRecorder");
    Input::reset();
  }
  ~UiTest() override { Input::reset(); }

  UiSystem& ui() { return *engine->system<UiSystem>(); }
  UiRecorder& recorder() { return *GameObject::Find("Recorder")->GetComponent<UiRecorder>(); }

  void press(Vec2 p) {
    Input::setPointer(p, true);
    frames(1);
  }
  void moveTo(Vec2 p) {
    Input::setPointer(p, true);
    frames(1);
  }
  void release(Vec2 p) {
    Input::setPointer(p, false);
    frames(1);
  }
  void tap(Vec2 p) {
    press(p);
    release(p);
  }
  /// A canvas scene: `widgets` is the JSON list of the canvas' children.
  void loadCanvas(const std::string& widgets) {
    loadSceneText(R"({"objects": [
      {"name": "Recorder", "components": [{"type": "UiRecorder"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": )" +
                  widgets + "}]}");
    frames(1);  // first layout
  }
};

}  // namespace cb::test
