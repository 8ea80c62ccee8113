#pragma once
// Paints the UI's draw lists (retained widgets, then the immediate-mode pass)
// into a Dear ImGui draw list. Our lists use screen pixels with the origin at
// the bottom-left; ImGui's origin is the top-left.
#include <functional>
#include <string>

struct ImDrawList;
struct ImFont;

namespace cb {

struct UiDrawList;

struct UiFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
};

/// Loads the game's UI fonts into ImGui's atlas (DejaVu Sans, falling back to
/// ImGui's built-in font when the files are missing). Call before the first frame.
UiFonts loadUiFonts();

/// `texture` turns a texture name into a GL texture name (0 for none).
void paintUi(ImDrawList& dl, const UiDrawList& list, float screenHeight, const UiFonts& fonts,
             const std::function<unsigned(const std::string&)>& texture);

}  // namespace cb
