// The game pad settings of the pause panel: the sliders open on the
// installation's options, moving one applies it to this run and writes it to
// config.json (never to the saved settings store).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Config.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackConfig.h"
#include "vehicle/PadSettings.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// Runs the game pad settings panel in a small JSON scene and checks that options flow from the
// configuration to the sliders and back. The fixture puts a known configuration in place of the
// global one and points the config file at a directory of its own, and its destructor undoes both.
// The test opens the panel, reads the sliders and labels, then moves the sliders, whose value
// events call the panel's setters. The result is checked in the live configuration, the labels,
// the written file and the settings store.
const char* kPanel = R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
  {"name": "Pad", "active": false, "components": [{"type": "RectTransform"}, {"type": "PadSettings", "fields": {
     "deadZoneSlider": "C/Pad/DeadZone", "sensitivitySlider": "C/Pad/Sens",
     "deadZoneText": "C/Pad/DeadZoneValue", "sensitivityText": "C/Pad/SensValue"}}], "children": [
    {"name": "DeadZone", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Slider", "fields": {
       "minValue": 0, "maxValue": 0.9,
       "onValueChanged": [{"target": "C/Pad", "component": "PadSettings", "method": "SetDeadZone", "dynamic": true}]}}]},
    {"name": "Sens", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Slider", "fields": {
       "minValue": 0.1, "maxValue": 4,
       "onValueChanged": [{"target": "C/Pad", "component": "PadSettings", "method": "SetPadSensitivity", "dynamic": true}]}}]},
    {"name": "DeadZoneValue", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "SensValue", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})";

class PadSettingsTest : public EngineTest {
 protected:
  // The process id keeps test processes running at the same time out of each other's directory.
  PadSettingsTest() : dir_(fs::temp_directory_path() / ("citybus_pad_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    // Copied before setGameConfig replaces it, because the configuration is global and the
    // destructor has to put this one back.
    saved_ = gameConfig();
    GameConfig c = loopbackConfig();
    // Both values lie inside the slider ranges of the scene (0 to 0.9 and 0.1 to 4), so the
    // sliders can show them unchanged.
    c.padDeadZone = 0.2f;
    c.padSensitivity = 1.5f;
    setGameConfig(c);
    setConfigFilePath(dir_ / kConfigFileName);
  }
  ~PadSettingsTest() override {
    setGameConfig(saved_);
    setConfigFilePath({});
    fs::remove_all(dir_);
  }
  // The path must name an object that carries a T; neither lookup is checked.
  template <class T>
  T* at(const char* path) { return GameObject::Find(path)->GetComponent<T>(); }

  fs::path dir_;
  GameConfig saved_;
};

TEST_F(PadSettingsTest, SlidersOpenOnTheOptionsAndKeepAChangeInTheConfigFile) {
  loadSceneText(kPanel);
  GameObject::Find("C")->child(0)->SetActive(true);  // the panel opens
  frames(1);
  EXPECT_FLOAT_EQ(at<Slider>("C/Pad/DeadZone")->value(), 0.2f);
  EXPECT_FLOAT_EQ(at<Slider>("C/Pad/Sens")->value(), 1.5f);
  EXPECT_EQ(at<Text>("C/Pad/DeadZoneValue")->text, "20 %");
  EXPECT_FALSE(fs::exists(dir_ / kConfigFileName)) << "opening the panel writes nothing";

  // The extra digits show the rounding to hundredths: 0.3512 is kept as 0.35 and labelled 35 %.
  at<Slider>("C/Pad/DeadZone")->setValue(0.3512f);
  at<Slider>("C/Pad/Sens")->setValue(2.f);
  EXPECT_FLOAT_EQ(gameConfig().padDeadZone, 0.35f);
  EXPECT_FLOAT_EQ(gameConfig().padSensitivity, 2.f);
  EXPECT_EQ(at<Text>("C/Pad/DeadZoneValue")->text, "35 %");
  EXPECT_EQ(at<Text>("C/Pad/SensValue")->text, "2.0x");
  std::ifstream in(dir_ / kConfigFileName);
  const auto j = nlohmann::json::parse(in);
  // The dot is part of a flat key, not a path into nested objects. The tolerance is needed because
  // the float nearest 0.35 differs from the double by about 6e-9.
  EXPECT_NEAR(j.at("pad.deadZone").get<double>(), 0.35, 1e-6);
  EXPECT_NEAR(j.at("pad.sensitivity").get<double>(), 2.0, 1e-6);
  // Read back as the next run would.
  GameConfig next;
  EXPECT_EQ(loadConfigFile(dir_ / kConfigFileName, next), "");
  EXPECT_FLOAT_EQ(next.padDeadZone, 0.35f);
  EXPECT_FALSE(store.hasKey("pad.deadZone"));
  EXPECT_FALSE(store.hasKey("pad.sensitivity"));
}

}  // namespace
}  // namespace cb::test
