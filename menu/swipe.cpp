/*
 * Drives a horizontal strip of items that snaps to the nearest one, enlarges it and scrolls to a
 * tapped one. Children sit at even steps from 0 to 1 on the scroll bar, and scroll_pos says which
 * of them is current. Enabling picks the initial item, Update applies it once and then eases bar
 * and scales every frame, and WhichBtnClicked hands Update a new goal through scroll_pos,
 * btnNumber and runIt.
 */
#include "menu/swipe.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"

namespace cb {

Scrollbar* swipe::bar() const { return scrollbar ? scrollbar->GetComponent<Scrollbar>() : nullptr; }

void swipe::OnEnable() {
  if (!scrollbar) {
    // The scroll view is expected two levels up, with this object as its content.
    GameObject* view = gameObject().parent() ? gameObject().parent()->parent() : nullptr;
    if (auto* sr = view ? view->GetComponent<ScrollRect>() : nullptr) scrollbar = sr->horizontalScrollbar;
  }
  chooseInitialItem();
}

void swipe::chooseInitialItem() {
  const GameManager& gm = GameManager::Instance();
  int s = 0;
  if (gm.isClassicMode)
    s = Prefs::GetInt(keys::SelectedLevel, 0);
  else if (gm.isParkingMode)
    s = Prefs::GetInt(keys::SelectedPLevel, 0);
  else
    return;
  // Turns a zero-based saved level into a one-based item, with 4 and 12 moved one further: 3 gives
  // 4, 4 gives 6, 5 gives 6.
  Unloacked = (s == 4 || s == 12) ? s + 2 : s + 1;
}

int swipe::centred() const {
  const size_t n = gameObject().childCount();
  if (n < 2) return -1;
  const float d = 1.f / static_cast<float>(n - 1);
  // Each item owns half a step on both sides. With five items the step is 0.25, so item 1 covers
  // 0.125 to 0.375 and a position of 0.3 yields 1.
  for (size_t i = 0; i < n; ++i) {
    const float p = d * static_cast<float>(i);
    if (p - d / 2 < scroll_pos && scroll_pos < p + d / 2) return static_cast<int>(i);
  }
  return scroll_pos <= 0 ? 0 : static_cast<int>(n - 1);
}

void swipe::Update() {
  GameObject& g = gameObject();
  const size_t n = g.childCount();
  if (n < 2) return;  // the spacing needs two children
  Scrollbar* sb = bar();
  pos.assign(n, 0.f);
  const float d = 1.f / static_cast<float>(n - 1);
  for (size_t i = 0; i < n; ++i) pos[i] = d * static_cast<float>(i);
  auto near = [&](size_t i) { return pos[i] - d / 2 < scroll_pos && scroll_pos < pos[i] + d / 2; };

  if (runIt) {
    if (sb) {
      // Limited to 1 so a long frame lands on the goal instead of passing it. From 0.2 towards
      // 0.5, a frame of 0.1 s gives 0.23.
      const float dt = Time::unscaledDeltaTime();
      for (size_t i = 0; i < n; ++i)
        if (near(i)) sb->setValue(sb->value() + std::min(1.f, dt) * (pos[static_cast<size_t>(btnNumber)] - sb->value()));
    }
    // Takes back the "clicked" name that WhichBtnClicked searches for; index 2 becomes "Level3".
    if (Button* b = takeTheBtn.get()) b->gameObject().name = "Level" + std::to_string(btnNumber + 1);
    time += Time::unscaledDeltaTime();
    if (time > 1.f) {
      time = 0.f;
      runIt = false;
    }
  }

  // Done here rather than on enabling because it needs the positions. Item 4 of nine starts at
  // 0.375, and a number beyond the end selects the last.
  if (!isSetValues) {
    isSetValues = true;
    scroll_pos = Unloacked < 1 ? 0.f : pos[std::min(static_cast<size_t>(Unloacked - 1), n - 1)];
  }

  // While held, the bar leads and scroll_pos follows; once released, the bar closes a tenth of the
  // gap to the chosen item per frame.
  if (Input::GetMouseButton(0)) {
    if (sb) scroll_pos = sb->value();
  } else if (sb) {
    for (size_t i = 0; i < n; ++i)
      if (near(i)) sb->setValue(sb->value() + 0.1f * (pos[i] - sb->value()));
  }

  // Growing keeps the earlier marks, so known buttons do not get a second listener.
  listened_.resize(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (!near(i)) continue;
    Transform& ti = g.child(i)->transform();
    const Vec3 si = ti.localScale();
    ti.setLocalScale({si.x + 0.1f * (1.f - si.x), si.y + 0.1f * (1.f - si.y), si.z});
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      Transform& tj = g.child(j)->transform();
      const Vec3 sj = tj.localScale();
      tj.setLocalScale({sj.x + 0.1f * (0.8f - sj.x), sj.y + 0.1f * (0.8f - sj.y), sj.z});
      // A button is hooked up the first time another item is current, and the index it reports is
      // fixed from then on.
      if (listened_[j]) continue;
      if (auto* b = g.child(j)->GetComponent<Button>()) {
        const int ind = static_cast<int>(j);
        // The listener holds a reference it can test, so a tap after this script is gone does
        // nothing.
        Ref<swipe> self(this);
        b->onClick.AddListener([self, ind] {
          if (swipe* s = self.get()) s->WhichBtnClicked(ind);
        });
        listened_[j] = true;
        ++num;
      }
    }
  }
}

void swipe::WhichBtnClicked(int ind) {
  GameObject& g = gameObject();
  if (ind < 0 || static_cast<size_t>(ind) >= g.childCount()) return;
  g.child(static_cast<size_t>(ind))->name = "clicked";
  int found = -1;
  for (size_t i = 0; i < g.childCount(); ++i)
    if (g.child(i)->name == "clicked") found = static_cast<int>(i);
  if (found < 0) return;
  num = 0;
  btnNumber = found;
  takeTheBtn = Ref<Button>(g.child(static_cast<size_t>(found))->GetComponent<Button>());
  time = 0.f;
  // Update finds its goal through scroll_pos, so setting btnNumber alone would not move the bar
  // there. The size test covers a call before the first Update has filled pos.
  if (static_cast<size_t>(found) < pos.size()) scroll_pos = pos[static_cast<size_t>(found)];
  runIt = true;
}

void swipe::describe(TypeBuilder<swipe>& d) {
  d.field("scrollbar", &swipe::scrollbar, "carries the horizontal scroll bar");
  d.field("Unloacked", &swipe::Unloacked, "one-based initial item");
  d.method("WhichBtnClicked", &swipe::WhichBtnClicked);
}

// Has the same three entries as swipe's table, but a name changed there is not carried over here.
void swipModeSelection::describe(TypeBuilder<swipModeSelection>& d) {
  d.field("scrollbar", &swipModeSelection::scrollbar, "carries the horizontal scroll bar");
  d.field("Unloacked", &swipModeSelection::Unloacked, "one-based initial item");
  d.method("WhichBtnClicked", &swipModeSelection::WhichBtnClicked);
}

}  // namespace cb
