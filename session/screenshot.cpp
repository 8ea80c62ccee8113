/*
 * Turns a press of Space into a numbered PNG: Start reads the saved number, and Capture moves it
 * to a free name, stores it and hands the path to the capture. A Capture before Start would count
 * from 0.
 */
#include "session/screenshot.h"

#include <spdlog/spdlog.h>

#include <system_error>

#include "platform/core/Describe.h"
#include "platform/input/Input.h"
#include "platform/render/ScreenCapture.h"
#include "platform/store/DataDir.h"
#include "platform/store/Prefs.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {
constexpr int kMaxSkips = 100000;  // files in the way before giving up (bounded search)
}

std::filesystem::path screenshot::folder() { return activeDataDir() / "screenshots"; }

void screenshot::Start() { index_ = Prefs::GetInt(keys::Screens, 0); }

void screenshot::Update() {
  if (Input::GetKeyDown(KeyCode::Space)) Capture();
}

std::filesystem::path screenshot::Capture() {
  const std::filesystem::path dir = folder();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Leaves before the number moves, so a failed attempt uses none up; the caller gets an empty
  // path.
  if (ec) {
    spdlog::error("screenshot: folder {} cannot be made ({})", dir.string(), ec.message());
    return {};
  }
  std::filesystem::path file;
  for (int skip = 0; skip < kMaxSkips; ++skip) {
    index_ += 1;
    file = dir / ("Screenshot" + std::to_string(index_) + ".png");
    // An error here reads as "not there" and ends the search. With 7 saved and Screenshot8.png
    // present, 9 is taken and stored.
    if (!std::filesystem::exists(file, ec)) break;
  }
  Prefs::SetInt(keys::Screens, index_);
  ScreenCapture::CaptureScreenshot(file.string(), kSuperSize);
  spdlog::info("screenshot: {}", file.string());
  return file;
}

void screenshot::describe(TypeBuilder<screenshot>& d) {
  d.field("index_", &screenshot::index_, "the number of the last screenshot");
}

}  // namespace cb
