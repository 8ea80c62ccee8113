/*
 * Turns immediate-mode calls into draw commands on a list that is set for the length of one frame.
 * The drawing calls share one file-wide state: target list, matrix, pointer and screen height.
 * beginFrame must fill it before components draw, since without a target quads and texts are
 * dropped. Rectangles stay in top-left GUI pixels until their corners pass through the matrix and
 * are flipped for the list.
 */
#include "platform/ui/GUI.h"

#include <cmath>

namespace cb {
namespace {
struct State {
  UiDrawList* out = nullptr;
  glm::mat3 m{1.f};
  GUI::Pointer ptr;
  float screenH = 720;
} g;

Vec2 apply(const glm::mat3& m, Vec2 p) { return Vec2(m * glm::vec3(p, 1.f)); }

// GUI rectangle corners through the matrix, flipped to bottom-left screen pixels
// in the draw list's corner order (bottom-left, bottom-right, top-right, top-left).
void corners(const Rect& r, Vec2 out[4]) {
  const Vec2 gui[4] = {{r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}, {r.x, r.y}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = apply(g.m, gui[i]);
    // The flip comes after the matrix, which works with y down. With an identity matrix and a 720
    // pixel screen, a bottom edge at GUI y 40 lands at 680.
    out[i] = {p.x, g.screenH - p.y};
  }
}

Color tinted(Color c) { return {c.r * GUI::color.r, c.g * GUI::color.g, c.b * GUI::color.b, c.a * GUI::color.a}; }

void quad(const Rect& r, Color c, const std::string& tex) {
  if (!g.out) return;
  UiDrawCmd d;
  corners(r, d.corner);
  d.color = tinted(c);
  d.texture = tex;
  g.out->cmds.push_back(std::move(d));
}

void text(const Rect& r, const std::string& s, const GUIStyle& st) {
  if (!g.out || s.empty()) return;
  UiDrawCmd d;
  d.kind = UiDrawCmd::Kind::Text;
  corners(r, d.corner);
  d.text = s;
  d.fontSize = static_cast<float>(st.fontSize);
  d.alignment = st.alignment;
  d.bold = st.bold;
  d.color = tinted(st.textColor);
  g.out->cmds.push_back(std::move(d));
}

bool over(const Rect& r, Vec2 p) {
  // The point is taken back into the rectangle's own space, so rotated widgets are still tested as
  // upright rectangles. The matrix must be invertible.
  const Vec2 local = apply(glm::inverse(g.m), p);
  return r.Contains(local);
}
}  // namespace

void GUI::Label(const Rect& r, const std::string& s) { Label(r, s, skin.label); }

void GUI::Label(const Rect& r, const std::string& s, const GUIStyle& st) {
  if (st.background.a > 0) quad(r, st.background, {});
  text(r, s, st);
}

bool GUI::Button(const Rect& r, const std::string& s) { return Button(r, s, skin.button); }

bool GUI::Button(const Rect& r, const std::string& s, const GUIStyle& st) {
  const bool hot = over(r, g.ptr.position);
  GUIStyle look = st;
  // Only the colour channels are raised; alpha stays, so a style with no background still draws
  // none.
  if (hot) look.background = {st.background.r + 0.1f, st.background.g + 0.1f, st.background.b + 0.1f, st.background.a};
  Label(r, s, look);
  // Both points are tested against this frame's rectangle and matrix, not those of the frame the
  // press began in.
  return g.ptr.up && hot && over(r, g.ptr.pressPosition);
}

void GUI::Box(const Rect& r, const std::string& s) { Label(r, s, skin.box); }

void GUI::DrawTexture(const Rect& r, const std::string& tex) { quad(r, {1, 1, 1, 1}, tex); }

glm::mat3 GUI::matrix() { return g.m; }
void GUI::setMatrix(const glm::mat3& m) { g.m = m; }

void GUI::beginFrame(UiDrawList* target, const Pointer& p, float screenHeight) {
  g.out = target;
  // Matrix and tint start afresh here, so a rotation or colour left by one frame does not leak
  // into the next.
  g.m = glm::mat3(1.f);
  g.ptr = p;
  g.screenH = screenHeight;
  color = {1, 1, 1, 1};
}

void GUI::endFrame() { g.out = nullptr; }

void GUIUtility::RotateAroundPivot(float angle, Vec2 pivot) {
  // Screen y runs down, so a positive angle turns clockwise as seen.
  const float a = angle * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  glm::mat3 t(1.f), r(1.f), back(1.f);
  t[2] = glm::vec3(pivot, 1);
  back[2] = glm::vec3(-pivot, 1);
  r[0] = {c, s, 0};
  r[1] = {-s, c, 0};
  // The rotation is multiplied on the left, so it acts after the current matrix and the pivot is
  // in already transformed pixels. Turning by 90 about (100, 100) moves (110, 100) to (100, 110),
  // which is further down the screen.
  g.m = t * r * back * g.m;
}

}  // namespace cb
