#include "tests/menu/MenuFixture.h"

#include "platform/core/Config.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "session/GameManager.h"
#include "tests/support/LoopbackConfig.h"

namespace cb::test {

MenuTest::MenuTest() {
  // A first launch (the tutorial offer not yet answered) whose daily reward
  // dates itself from loopback (a test of the calendar sets its own server),
  // never from the internet.
  setGameConfig(loopbackConfig());
  GameManager::Instance().resetForTests();
  Input::reset();
}

MenuTest::~MenuTest() { setGameConfig(loopbackConfig()); }

void MenuTest::openMenu() {
  ASSERT_EQ(engine->scenes().loadNow("menu"), "");
  frames(5);
}

UiController& MenuTest::ui() {
  UiController* u = UiController::_instance.get();
  EXPECT_TRUE(u);
  return *u;
}

namespace {
// Finds an object by path whether or not it is active.
GameObject* findAny(const std::string& path) {
  const auto slash = path.find('/');
  const std::string root = path.substr(0, slash);
  for (auto& r : Engine::get().roots())
    if (r->name == root) return slash == std::string::npos ? r.get() : r->findChild(path.substr(slash + 1));
  return nullptr;
}
}  // namespace

GameObject* MenuTest::at(const std::string& path) {
  GameObject* g = findAny(path);
  EXPECT_TRUE(g) << path;
  return g;
}

void MenuTest::tap(const std::string& path, double settle) {
  GameObject* g = at(path);
  ASSERT_TRUE(g);
  auto* b = g->GetComponent<Button>();
  ASSERT_TRUE(b) << path;
  ASSERT_TRUE(g->activeInHierarchy()) << path << " is not on screen";
  b->Press();
  advance(settle);
}

bool MenuTest::shown(const std::string& path) {
  GameObject* g = findAny(path);
  return g && g->activeInHierarchy();
}

}  // namespace cb::test
