#pragma once
// The shipped menu scene, loaded into a fresh engine with a fresh session
// state and saved settings; helpers press its buttons as a player would.
#include <string>

#include "menu/UiController.h"
#include "platform/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

class MenuTest : public EngineTest {
 protected:
  MenuTest();
  ~MenuTest() override;
  /// Loads "menu" and runs a few frames (start-up, offLoading).
  void openMenu();
  UiController& ui();
  GameObject* at(const std::string& path);
  /// Fires a button's click as a tap on it would, then lets panels settle.
  void tap(const std::string& path, double settle = 0.5);
  bool shown(const std::string& path);
};

}  // namespace cb::test
