#include "app/lib/DesktopPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/UiDrawList.h"

namespace cb {
namespace {

// Glyphs are baked this large and scaled down, so big titles stay sharp.
constexpr float kBakeSize = 48.f;

ImU32 col(const Color& c) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

ImFont* tryFont(const char* const* paths, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::filesystem::exists(paths[i]))
      if (ImFont* f = ImGui::GetIO().Fonts->AddFontFromFileTTF(paths[i], kBakeSize)) return f;
  return nullptr;
}

}  // namespace

UiFonts loadUiFonts() {
  // The same files the UI's text metrics read, so the layout and the screen agree.
  static const char* regular[] = {uiFontPath(false)};
  static const char* bold[] = {uiFontPath(true)};
  UiFonts f;
  f.regular = tryFont(regular, 1);
  f.bold = tryFont(bold, 1);
  if (!f.regular) f.regular = ImGui::GetIO().Fonts->AddFontDefault();
  if (!f.bold) f.bold = f.regular;
  return f;
}

void paintUi(ImDrawList& dl, const UiDrawList& list, float h, const UiFonts& fonts,
             const std::function<unsigned(const std::string&)>& texture) {
  auto flip = [h](Vec2 p) { return ImVec2(p.x, h - p.y); };
  for (const UiDrawCmd& c : list.cmds) {
    const ImVec2 cmin(c.clip.x, h - c.clip.yMax()), cmax(c.clip.xMax(), h - c.clip.y);
    dl.PushClipRect(cmin, cmax, true);
    if (c.kind == UiDrawCmd::Kind::Quad) {
      const ImVec2 p0 = flip(c.corner[0]), p1 = flip(c.corner[1]), p2 = flip(c.corner[2]), p3 = flip(c.corner[3]);
      const unsigned tex = c.texture.empty() ? 0 : texture(c.texture);
      if (tex) {
        const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
        // GL textures here keep the picture's bottom row at v = 0, as our uvs do.
        dl.AddImageQuad(id, p0, p1, p2, p3, ImVec2(c.uvMin.x, c.uvMin.y), ImVec2(c.uvMax.x, c.uvMin.y),
                        ImVec2(c.uvMax.x, c.uvMax.y), ImVec2(c.uvMin.x, c.uvMax.y), col(c.color));
      } else {
        dl.AddQuadFilled(p0, p1, p2, p3, col(c.color));
      }
    } else {
      ImFont* font = c.bold ? fonts.bold : fonts.regular;
      const ImVec2 tl = flip(c.corner[3]);
      const float w = c.corner[1].x - c.corner[0].x, boxH = c.corner[3].y - c.corner[0].y;
      // Lines where the UI's text metrics put them (the same font file).
      const TextLayout lay = TextMetrics::ui(c.bold).layout(c.text, c.fontSize, w > 0 ? w : 0.f);
      const int a = static_cast<int>(c.alignment);
      const float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;
      // A soft shadow keeps white labels readable over bright sky and roads.
      const ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(110 * std::clamp(c.color.a, 0.f, 1.f)));
      const float off = std::max(1.f, c.fontSize / 18.f);
      const bool light = 0.3f * c.color.r + 0.59f * c.color.g + 0.11f * c.color.b > 0.5f;
      float y = tl.y + (boxH - lay.height()) * fy;
      for (const TextLayout::Line& line : lay.lines) {
        const ImVec2 at(tl.x + (w - line.width) * fx, y);
        if (light) dl.AddText(font, c.fontSize, ImVec2(at.x + off, at.y + off), shadow, line.text.c_str());
        dl.AddText(font, c.fontSize, at, col(c.color), line.text.c_str());
        y += lay.lineHeight;
      }
    }
    dl.PopClipRect();
  }
}

}  // namespace cb
