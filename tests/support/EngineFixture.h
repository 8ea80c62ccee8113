#pragma once
// A running engine for tests: every component type registered, every
// subsystem's static state reset (before and after), a fresh in-memory
// saved-settings store, and helpers that advance simulated frames.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/MemoryStore.h"

namespace cb::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  /// Frames of `dt` seconds until `seconds` more of real time have passed.
  void advance(double seconds, double dt = 0.02);
  /// Exactly `n` frames of `dt` seconds.
  void frames(int n, double dt = 0.02);
  /// Loads a scene from JSON text at once; fails the test on a load error.
  void loadSceneText(const std::string& json);

  MemoryStore store;
  std::unique_ptr<Engine> engine;
};

}  // namespace cb::test
