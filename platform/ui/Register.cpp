/*
 * Registers the UI component types by name and adds the UI pass to the engine as the standard
 * system "ui".
 */
#include "platform/ui/Register.h"

#include "platform/core/Describe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

namespace cb {

void registerUiTypes(TypeRegistry& r) {
  // The strings are the registered names and do not follow the class names if a class is renamed.
  r.add<Canvas>("Canvas");
  r.add<CanvasGroup>("CanvasGroup");
  r.add<RectMask2D>("RectMask2D");
  r.add<RectTransform>("RectTransform");
  r.add<Text>("Text");
  r.add<Image>("Image");
  r.add<Button>("Button");
  r.add<Toggle>("Toggle");
  r.add<Slider>("Slider");
  r.add<Scrollbar>("Scrollbar");
  r.add<ScrollRect>("ScrollRect");
  // Only a factory is handed over; no UiSystem is built in this function.
  Engine::addStandardSystem("ui", [](Engine&) { return std::make_unique<UiSystem>(); });
}

}  // namespace cb
