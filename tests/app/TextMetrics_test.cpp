// The UI's text metrics read the painter's own font: widths agree with what
// Dear ImGui measures from the same file (so a layout test measures what the
// screen shows), and lines break at '\n' and between words.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <string>

#include "platform/ui/TextMetrics.h"

namespace cb::test {
namespace {

// Measures text two ways and compares them: TextMetrics on one side, an ImGui atlas loaded from
// the same font paths on the other. Line layout is then checked with TextMetrics alone, without an
// ImGui context. Expected widths come from measured text rather than fixed pixel counts, so the
// checks don't depend on the exact shape of the font.
TEST(TextMetrics, WidthsAgreeWithThePaintersFontAtlas) {
  const TextMetrics& regular = TextMetrics::ui(false);
  const TextMetrics& bold = TextMetrics::ui(true);
  ASSERT_TRUE(regular.loaded()) << uiFontPath(false);
  ASSERT_TRUE(bold.loaded()) << uiFontPath(true);

  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImFont* r = io.Fonts->AddFontFromFileTTF(uiFontPath(false), 48.f);
  ImFont* b = io.Fonts->AddFontFromFileTTF(uiFontPath(true), 48.f);
  ASSERT_TRUE(r && b);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Glyph advances can be read only after this build, so it must come before CalcTextSizeA; the
  // pixels themselves go unused.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas
  for (const char* s : {"GO", "BRAKE", "ENGINE OFF", "Start the engine, then drive to the blue stop", "00:00",
                        "CITY BUS  \xC2\xB7  drive on the right"}) {
    for (float size : {16.f, 24.f, 44.f}) {
      SCOPED_TRACE(std::string(s) + " at " + std::to_string(size));
      // The atlas is baked at 48 px and CalcTextSizeA scales by size / 48, so 24 halves each
      // advance; half a pixel absorbs rounding.
      EXPECT_NEAR(regular.width(s, size), r->CalcTextSizeA(size, FLT_MAX, 0.f, s).x, 0.5f);
      EXPECT_NEAR(bold.width(s, size), b->CalcTextSizeA(size, FLT_MAX, 0.f, s).x, 0.5f);
    }
  }
  ImGui::DestroyContext(ctx);
}

TEST(TextMetrics, LinesBreakAtNewlinesAndBetweenWords) {
  const TextMetrics& m = TextMetrics::ui(false);
  EXPECT_GT(m.width("W", 24), m.width("i", 24));
  // Holds only if no kerning is applied between the two letters.
  EXPECT_NEAR(m.width("ab", 24), m.width("a", 24) + m.width("b", 24), 1e-3f);
  EXPECT_NEAR(m.width("ab", 48), 2 * m.width("ab", 24), 1e-3f);

  // A wrap width of 0 means no limit.
  const TextLayout one = m.layout("Pick up the passengers", 24, 0);
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_FLOAT_EQ(one.height(), 24.f);

  // The spare pixel keeps rounding from pushing "bus" onto the next line, yet leaves no room for "
  // stop".
  const float wrap = m.width("go to the bus", 24) + 1;
  const TextLayout wrapped = m.layout("go to the bus stop and wait for the riders", 24, wrap);
  ASSERT_GE(wrapped.lines.size(), 3u);
  EXPECT_EQ(wrapped.lines[0].text, "go to the bus");
  for (const auto& l : wrapped.lines) EXPECT_LE(l.width, wrap) << l.text;

  const TextLayout manual = m.layout("LEVEL\nCOMPLETE", 24, 0);
  ASSERT_EQ(manual.lines.size(), 2u);
  EXPECT_EQ(manual.lines[1].text, "COMPLETE");

  const TextLayout longWord = m.layout("Supercalifragilistic", 24, 20);
  ASSERT_EQ(longWord.lines.size(), 1u) << "a word is never split";
  // The reported width is the word's real one, beyond the 20 asked for.
  EXPECT_GT(longWord.width, 20.f);
}

}  // namespace
}  // namespace cb::test
