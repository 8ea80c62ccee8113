/*
 * Records where the bus drives and draws it as a full-screen map on demand. Update collects path
 * points while the map is closed; Open adds the final position, reads the streets and hides the
 * result panel; Close restores that panel. While open, OnGUI gathers stops and penalties anew on
 * each call, fits them and the path into one rectangle, and paints from back to front. Start must
 * run first, since it sets the time from which penalties count.
 */
#include "route/RouteDebrief.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/GUI.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/PenaltyLog.h"

namespace cb {
namespace {

constexpr double kSampleEvery = 0.25;  ///< game seconds between two points of the path
// At four samples a second this covers 5000 s of constant driving; after that Update adds no more
// points.
constexpr size_t kMaxPath = 20000;

GUIStyle filled(Color c) {
  GUIStyle s;
  s.background = c;
  return s;
}

GUIStyle text(int size, Color c, bool bold = false, TextAnchor a = TextAnchor::UpperLeft) {
  GUIStyle s;
  s.fontSize = size;
  s.textColor = c;
  s.bold = bold;
  s.alignment = a;
  return s;
}

std::string clock(float seconds) {
  // Rounds before splitting, so 59.7 s reads 1:00 and not 0:60; 75.6 s reads 1:16.
  const int s = static_cast<int>(std::lround(std::max(0.f, seconds)));
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

}  // namespace

void RouteDebrief::Start() {
  start_ = nextSample_ = Time::time();
  path_.clear();
}

void RouteDebrief::Update() {
  // The tiny tolerance keeps a sample that is due exactly now from slipping a frame through
  // rounding.
  if (open_ || Time::time() + 1e-9 < nextSample_ || path_.size() >= kMaxPath) return;
  // Counted from now and not from the last due time, so a long frame causes no burst of samples.
  // It is set before the car check, so a missing car is looked for again only a quarter second
  // later.
  nextSample_ = Time::time() + kSampleEvery;
  CarController* car = CarSettings::activePlayerVehicle();
  if (!car) return;
  const Vec3 p = car->transform().position();
  // Before the level places the bus it waits at the origin: not part of the route.
  if (path_.empty() && std::fabs(p.x) < 0.01f && std::fabs(p.z) < 0.01f) return;
  // A bus that stands or creeps adds no points until it is more than half a metre from the last
  // one.
  if (path_.empty() || glm::length(p - path_.back()) > 0.5f) path_.push_back(p);
}

std::vector<RouteDebrief::Street> RouteDebrief::streets() {
  std::vector<Street> out;
  // The city generator puts every road piece, a flat box, under "Roads"; the
  // bonus route keeps its one road beside its stops.
  for (const char* root : {"Roads", "BonusRoute"}) {
    GameObject* g = GameObject::Find(root);
    if (!g) continue;
    for (size_t i = 0; i < g->childCount(); ++i) {
      const GameObject* c = g->child(i);
      if (c->name.find("Road") == std::string::npos) continue;
      const Transform& t = c->transform();
      const Vec3 p = t.position(), s = t.lossyScale();
      // The scale serves as the size, which holds for boxes one unit wide; fabs keeps a mirrored
      // piece from getting a negative extent.
      out.push_back({{p.x, p.z}, {std::fabs(s.x) * 0.5f, std::fabs(s.z) * 0.5f}, t.eulerAngles().y});
    }
  }
  return out;
}

void RouteDebrief::Open() {
  streets_ = streets();
  // The last stretch, up to where the bus stopped.
  if (CarController* car = CarSettings::activePlayerVehicle()) path_.push_back(car->transform().position());
  open_ = true;
  // The result panel steps aside while the map covers it, so a tap on the map
  // cannot reach the panel's buttons underneath.
  hidden_.clear();
  for (const char* name : {"LevelComplete", "LevelFailed", "GameComplete"})
    for (size_t i = 0; i < gameObject().childCount(); ++i)
      if (GameObject* c = gameObject().child(i); c->name == name && c->activeSelf()) {
        // Only panels that were showing are remembered, so Close does not switch on a result that
        // never appeared.
        hidden_.emplace_back(c);
        c->SetActive(false);
      }
}

void RouteDebrief::Close() {
  open_ = false;
  // The reference is checked because a panel may have gone while the map was open.
  for (const Ref<GameObject>& r : hidden_)
    if (GameObject* g = r.get()) g->SetActive(true);
  hidden_.clear();
}

std::vector<Vec3> RouteDebrief::stops() const {
  std::vector<Vec3> out;
  GameObject* g = GameObject::Find("GameController");
  auto* gc = g ? g->GetComponent<GameController>() : nullptr;
  if (!gc) return out;
  // Event points take precedence: when there are any, the level's own stops are not looked at.
  if (!gc->events.points.empty()) {
    for (const auto& p : gc->events.points)
      if (GameObject* o = p.get()) out.push_back(o->transform().position());
    return out;
  }
  const int level = GameManager::Instance().CLevel;
  if (GameManager::Instance().isParkingMode || level < 0 || level >= static_cast<int>(gc->levels.size())) return out;
  // The first two children count as pick-up and drop-off, in that order, which OnGUI relies on for
  // its labels. A level with fewer children yields fewer stops.
  if (GameObject* stops = gc->levels[static_cast<size_t>(level)].LevelObj.get())
    for (int i = 0; i < std::min<int>(2, static_cast<int>(stops->childCount())); ++i) out.push_back(stops->child(i)->transform().position());
  return out;
}

std::vector<RouteDebrief::Mark> RouteDebrief::penalties() const {
  std::vector<Mark> out;
  // The log can hold entries from before this level, so older ones are skipped and the rest are
  // timed from start_.
  for (const penalty_log::Entry& e : penalty_log::entries())
    if (e.time + 1e-9 >= start_)
      out.push_back({e.at, static_cast<int>(e.kind), static_cast<float>(e.time - start_)});
  return out;
}

void RouteDebrief::OnGUI() {
  if (!open_) return;
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  GUI::Label(Rect(0, 0, W, H), "", filled({0.05f, 0.07f, 0.1f, 1}));
  GUI::Label(Rect(0, 18, W, 50), "ROUTE MAP", text(34, {1.f, 0.83f, 0.3f, 1}, true, TextAnchor::UpperCenter));
  if (GUI::Button(Rect(W - 190, 20, 160, 54), "CLOSE")) {
    Close();
    return;
  }

  const std::vector<Vec3> stopsAt = stops();
  const std::vector<Mark> marks = penalties();
  // The map: left of the list, north (+z) up, one scale for both axes.
  const Rect area(40, 90, W * 0.64f - 60, H - 130);
  GUI::Label(area, "", filled({0.12f, 0.15f, 0.2f, 1}));
  // Starts inside out, so the first point sets both corners. If nothing was added, mn.x stays
  // above mx.x, which is the empty test below.
  Vec2 mn(1e9f, 1e9f), mx(-1e9f, -1e9f);
  auto grow = [&](const Vec3& p) {
    mn = glm::min(mn, Vec2(p.x, p.z));
    mx = glm::max(mx, Vec2(p.x, p.z));
  };
  for (const Vec3& p : path_) grow(p);
  for (const Vec3& p : stopsAt) grow(p);
  for (const Mark& m : marks) grow(m.at);
  if (mn.x > mx.x) {
    GUI::Label(area, "No route was driven.", text(24, {1, 1, 1, 1}, false, TextAnchor::MiddleCenter));
    return;
  }
  // A span of at least 20 m avoids dividing by zero and blowing up a route that hardly moved.
  const Vec2 span = glm::max(mx - mn, Vec2(20, 20));
  // Leaves 30 pixels free on each side and takes the tighter axis. An area of 700 by 400 with a
  // span of 200 by 100 gives 3.2 and 3.4, so 3.2 is used.
  const float scale = std::min((area.width - 60) / span.x, (area.height - 60) / span.y);
  const Vec2 mid = (mn + mx) * 0.5f;
  // Screen y grows downwards while north is +z, hence the minus; the y of mid holds a world z.
  auto toScreen = [&](const Vec3& p) {
    return Vec2(area.center().x + (p.x - mid.x) * scale, area.center().y - (p.z - mid.y) * scale);
  };
  // Each rotation below changes the GUI matrix, so it is put back after every turned label;
  // otherwise the turns would add up.
  const glm::mat3 saved = GUI::matrix();
  // The streets first, faintly: each cut to the map's area (a street at a
  // slant is drawn only when it lies wholly inside).
  const GUIStyle streetStyle = filled(kStreetColor);
  for (const Street& st : streets_) {
    // Yaw in quarter turns, with 0.9 degrees of tolerance. An odd count, such as 1 for 90 degrees
    // or -1 for -90, swaps the street's width and length; an even one leaves them.
    const float turns = st.yaw / 90.f;
    if (std::fabs(turns - std::round(turns)) < 0.01f) {
      const bool across = static_cast<long>(std::lround(turns)) % 2 != 0;
      const Vec2 h = across ? Vec2(st.half.y, st.half.x) : st.half;
      // The north-west corner is the top left on screen and the south-east corner the bottom
      // right.
      const Vec2 a = toScreen({st.centre.x - h.x, 0, st.centre.y + h.y});
      const Vec2 b = toScreen({st.centre.x + h.x, 0, st.centre.y - h.y});
      const float x0 = std::max(a.x, area.x), x1 = std::min(b.x, area.xMax());
      const float y0 = std::max(a.y, area.y), y1 = std::min(b.y, area.yMax());
      if (x1 > x0 && y1 > y0) GUI::Label(Rect(x0, y0, x1 - x0, y1 - y0), "", streetStyle);
      continue;
    }
    const Vec2 c = toScreen({st.centre.x, 0, st.centre.y});
    const Vec2 size = st.half * (2 * scale);
    // Half the diagonal is the farthest a corner can reach at any angle, so this test needs no
    // knowledge of the slant.
    const float reach = glm::length(size) * 0.5f;
    if (c.x - reach < area.x || c.x + reach > area.xMax() || c.y - reach < area.y || c.y + reach > area.yMax()) continue;
    // Seen from above a positive yaw turns north towards east: clockwise on the map too.
    GUIUtility::RotateAroundPivot(st.yaw, c);
    GUI::Label(Rect(c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y), "", streetStyle);
    GUI::setMatrix(saved);
  }
  // The path as thin bars, one per stretch between samples (at most ~800 bars).
  const size_t step = std::max<size_t>(1, path_.size() / 800);
  const GUIStyle pathStyle = filled({0.35f, 0.75f, 1.f, 1});
  for (size_t i = step; i < path_.size(); i += step) {
    const Vec2 a = toScreen(path_[i - step]), b = toScreen(path_[std::min(i, path_.size() - 1)]);
    const Vec2 d = b - a;
    const float len = glm::length(d);
    if (len < 0.5f) continue;
    const Vec2 c = (a + b) * 0.5f;
    // The bar is laid flat around the midpoint and then turned; the 2 extra pixels at each end
    // close the gaps at bends.
    GUIUtility::RotateAroundPivot(glm::degrees(std::atan2(d.y, d.x)), c);
    GUI::Label(Rect(c.x - len * 0.5f - 2, c.y - 3, len + 4, 6), "", pathStyle);
    GUI::setMatrix(saved);
  }
  // Labels keep apart: stops' above their mark, START and END below, penalty numbers inside theirs.
  enum class Place { Above, Below, Inside };
  auto marker = [&](const Vec3& at, float size, Color c, const std::string& label, Color labelColor, Place place) {
    const Vec2 s = toScreen(at);
    const Rect box(s.x - size * 0.5f, s.y - size * 0.5f, size, size);
    GUI::Label(box, "", filled(c));
    if (label.empty()) return;
    if (place == Place::Inside)
      GUI::Label(box, label, text(14, labelColor, true, TextAnchor::MiddleCenter));
    else
      GUI::Label(Rect(s.x - 80, place == Place::Above ? s.y - size * 0.5f - 26 : s.y + size * 0.5f + 2, 160, 24), label,
                 text(17, labelColor, true, TextAnchor::MiddleCenter));
  };
  if (!path_.empty()) {
    marker(path_.front(), 14, {1, 1, 1, 1}, "START", {1, 1, 1, 1}, Place::Below);
    marker(path_.back(), 14, {1, 0.83f, 0.3f, 1}, "END", {1, 0.83f, 0.3f, 1}, Place::Below);
  }
  // An ordinary level supplies at most two stops, so more than two can only be event points.
  const bool event = stopsAt.size() > 2;
  for (size_t i = 0; i < stopsAt.size(); ++i)
    marker(stopsAt[i], 18, {0.3f, 0.85f, 0.45f, 1},
           event ? fmt::format("STOP {}", i + 1) : (i == 0 ? "PICK-UP" : "DROP-OFF"), {0.6f, 1.f, 0.7f, 1}, Place::Above);
  // Numbered in the same order as the list beside the map, so a mark and its row share a number.
  for (size_t i = 0; i < marks.size(); ++i)
    marker(marks[i].at, 20, {0.9f, 0.2f, 0.2f, 1}, std::to_string(i + 1), {1, 1, 1, 1}, Place::Inside);

  // The list: each penalty with its kind and time.
  const float lx = W * 0.64f, lw = W - lx - 30;
  GUI::Label(Rect(lx, 100, lw, 34), marks.empty() ? "NO PENALTIES" : fmt::format("PENALTIES ({})", marks.size()),
             text(26, {1, 1, 1, 1}, true));
  float y = 146;
  // Rows stop 60 pixels above the bottom: a height of 720 fits 17. Later penalties still count in
  // the heading and keep their marks.
  for (size_t i = 0; i < marks.size() && y < H - 60; ++i, y += 32)
    GUI::Label(Rect(lx, y, lw, 30),
               fmt::format("{}. {} at {}", i + 1,
                           penalty_log::kindName(static_cast<penalty_log::Kind>(marks[i].kind)), clock(marks[i].seconds)),
               text(22, {1.f, 0.7f, 0.7f, 1}));
  // Adds up the straight stretches between all samples, not just the drawn ones, and drops the
  // fraction of a metre.
  GUI::Label(Rect(lx, H - 70, lw, 30), fmt::format("route driven: {} m", static_cast<int>([&] {
                                                      float m = 0;
                                                      for (size_t i = 1; i < path_.size(); ++i)
                                                        m += glm::length(path_[i] - path_[i - 1]);
                                                      return m;
                                                    }())),
             text(20, {0.8f, 0.85f, 0.9f, 1}));
}

void RouteDebrief::describe(TypeBuilder<RouteDebrief>& d) {
  d.method("Open", &RouteDebrief::Open);
  d.method("Close", &RouteDebrief::Close);
}

}  // namespace cb
