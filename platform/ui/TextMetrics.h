#pragma once
// The UI font's real metrics: DejaVu Sans (regular and bold), the face the
// desktop painter draws with, read through stb_truetype. Text is laid out
// here, with or without a window, and the painter draws the lines exactly
// where this layout puts them, so what a layout test measures is what the
// screen shows.
//
// Like the painter's glyph atlas, a font of pixel size S is scaled so that
// ascent - descent = S; a line is S pixels high; a line's width is the sum
// of its glyphs' advance widths (no kerning). Lines break at '\n' and, when
// a wrap width is given, between words (a word longer than the line stays
// whole on its own line).
#include <string>
#include <string_view>
#include <vector>

namespace cb {

/// Where the game's UI font files are (both the painter and the metrics read them).
const char* uiFontPath(bool bold);

struct TextLayout {
  struct Line {
    std::string text;
    float width = 0;  ///< pixels
  };
  std::vector<Line> lines;
  float lineHeight = 0;  ///< pixels
  float width = 0;       ///< of the widest line
  float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class TextMetrics {
 public:
  /// The UI font (loaded on first use). When its file is missing, an
  /// approximation (0.6 of the size per character) stands in and loaded() is false.
  static const TextMetrics& ui(bool bold);

  bool loaded() const { return !data_.empty(); }
  /// Width of one line of UTF-8 text at pixel size `size`.
  float width(std::string_view text, float size) const;
  /// `text` broken into lines no wider than `wrapWidth` (0: only at '\n').
  TextLayout layout(std::string_view text, float size, float wrapWidth) const;

  explicit TextMetrics(const std::string& path);
  ~TextMetrics();
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;

 private:
  float advance(char32_t cp) const;  // font units
  std::vector<unsigned char> data_;
  struct Face;
  Face* face_ = nullptr;
  float unitsPerPixelSize_ = 1.f;  // ascent - descent, font units
  mutable std::vector<float> ascii_;  // advances of 0..127, font units
};

}  // namespace cb
