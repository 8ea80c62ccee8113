/*
 * Prints the start-up and scene lines a run shows, and turns draw lists off for runs without a
 * window.
 */
#include "app/lib/RunOutput.h"

#include <fmt/format.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

namespace cb {

void printStoreReport(const OpenReport& report, std::ostream& out) {
  // Both corrupt cases share one status; restoredFrom tells them apart, so the case with a backup
  // has to be tested first.
  if (report.status == OpenStatus::RecoveredFromCorrupt && !report.restoredFrom.empty())
    out << fmt::format("saved settings were unreadable; kept them as {} and restored the newest good backup, {}\n",
                       report.movedAside.string(), report.restoredFrom.string());
  else if (report.status == OpenStatus::RecoveredFromCorrupt)
    out << fmt::format("saved settings were unreadable; kept them as {} and started fresh\n",
                       report.movedAside.string());
  else if (report.status == OpenStatus::FellBackToMemory)
    out << fmt::format("saved settings unavailable ({}); progress this run will not be saved\n", report.reason);
}

void echoSceneLoads(Engine& engine, std::ostream& out) {
  // The callback keeps references to the engine and the stream, so both must still exist whenever
  // a scene loads.
  engine.scenes().onSceneLoaded.push_back([&engine, &out](const std::string& name) {
    out << fmt::format("[{:.2f}s] scene {}\n", engine.clock().unscaledTime, name);
    out.flush();
  });
}

void runWithoutWindow(Engine& engine) {
  // An engine without this system gives null, and there is then nothing to switch off.
  if (auto* rs = engine.system<RenderSystem>()) rs->buildDrawLists = false;
  if (auto* ui = engine.system<UiSystem>()) ui->buildDrawLists = false;
}

}  // namespace cb
