#pragma once
// What every run of the program prints on its way in, and the set-up that
// is the same for every run without a window.
#include <ostream>

#include "platform/store/SqliteStore.h"

namespace cb {

class Engine;

/// One line when the saved settings were unreadable or could not be opened;
/// nothing when they opened cleanly.
void printStoreReport(const OpenReport& report, std::ostream& out);

/// Prints "[t s] scene NAME" (unscaled seconds) on every scene load.
void echoSceneLoads(Engine& engine, std::ostream& out);

/// Nothing draws or captures frames without a window, so neither the render
/// pass nor the UI pass builds draw lists (the frame's views and the UI's
/// widget and immediate-mode lists stay empty).
void runWithoutWindow(Engine& engine);

}  // namespace cb
