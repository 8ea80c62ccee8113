/*
 * Carries two values between sliders, the shared game configuration and its file. OnEnable goes
 * from configuration to sliders; the setters go the other way, storing the value first, since
 * showTexts and keep both read it back from gameConfig().
 */
#include "vehicle/PadSettings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Config.h"
#include "platform/core/Describe.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {
/// Two decimals are all a slider can mean; the file keeps them short.
float hundredths(float v) { return std::round(v * 100.f) / 100.f; }
}  // namespace

void PadSettings::OnEnable() {
  const GameConfig& c = gameConfig();
  // Set without notifying, so that opening the panel does not come back through the setters.
  if (Slider* s = deadZoneSlider.get()) s->SetValueWithoutNotify(c.padDeadZone);
  if (Slider* s = sensitivitySlider.get()) s->SetValueWithoutNotify(c.padSensitivity);
  showTexts();
}

void PadSettings::SetDeadZone(float v) {
  GameConfig c = gameConfig();
  // Rounded, then limited: 0.154 becomes 0.15 and 0.96 becomes 0.9.
  c.padDeadZone = std::clamp(hundredths(v), 0.f, 0.9f);
  // A drag that stays within the same hundredth ends here, which spares a file write for each
  // small movement.
  if (c == gameConfig()) return;
  setGameConfig(c);
  showTexts();
  keep();
}

void PadSettings::SetPadSensitivity(float v) {
  GameConfig c = gameConfig();
  c.padSensitivity = std::clamp(hundredths(v), 0.1f, 4.f);
  if (c == gameConfig()) return;
  setGameConfig(c);
  showTexts();
  keep();
}

void PadSettings::showTexts() {
  char b[32];
  if (Text* t = deadZoneText.get()) {
    // Rounded rather than cut off, as a float such as 0.29 times 100 can fall just below the whole
    // number.
    std::snprintf(b, sizeof b, "%d %%", static_cast<int>(std::lround(gameConfig().padDeadZone * 100.f)));
    t->text = b;
  }
  if (Text* t = sensitivityText.get()) {
    // One decimal is shown though two are stored: 1.27 reads "1.3x".
    std::snprintf(b, sizeof b, "%.1fx", gameConfig().padSensitivity);
    t->text = b;
  }
}

void PadSettings::keep() {
  const auto& file = configFilePath();
  if (file.empty()) return;  // tests, and runs that found no data folder
  if (std::string err = saveConfigFile(file, gameConfig()); !err.empty())
    spdlog::warn("PadSettings: the game pad settings apply to this run only: {}", err);
}

void PadSettings::describe(TypeBuilder<PadSettings>& d) {
  d.field("deadZoneSlider", &PadSettings::deadZoneSlider, "0..0.9");
  d.field("sensitivitySlider", &PadSettings::sensitivitySlider, "0.1..4");
  d.field("deadZoneText", &PadSettings::deadZoneText, "shows the dead zone, e.g. 15 %");
  d.field("sensitivityText", &PadSettings::sensitivityText, "shows the sensitivity, e.g. 1.0x");
  d.method("SetDeadZone", &PadSettings::SetDeadZone);
  d.method("SetPadSensitivity", &PadSettings::SetPadSensitivity);
}

}  // namespace cb
