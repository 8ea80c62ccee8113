/*
 * Turns one visit to the menu into a list of button paths and works through it frame by frame.
 * Each plan call rebuilds the list and clears the results of the last visit; step() then looks at
 * the current entry, checks what is showing and asks the caller's function for at most one press.
 * Saved progress and price labels are read only while planning, so a plan reflects the scene and
 * the store at that moment and has to be made anew for the next visit.
 */
#include "app/lib/AutopilotMenu.h"

#include <fmt/format.h>

#include <climits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/SavedKeys.h"

namespace cb::autopilot {
namespace {

constexpr const char* kGarage = "Canvas/BusGeragePanel";
// Garage categories: saved-key name, tab object, bottom-bar button.
struct Cat {
  const char* key;
  const char* tab;
  const char* button;
};
constexpr Cat kCats[] = {{"color", "Color", "ColourBtn"}, {"tyre", "Tyre", "TyresBtn"}, {"sticker", "Sticker", "StickerBtn"},
                         {"steering", "Steering", "WheelBtn"}, {"horn", "Horn", "HornBtn"}};

// The part before the first slash names a root object and the rest is looked up below it. The
// first root of that name decides, even when it lacks the child.
GameObject* findAny(const std::string& path) {
  const auto slash = path.find('/');
  for (auto& r : Engine::get().roots())
    if (r->name == path.substr(0, slash)) return slash == std::string::npos ? r.get() : r->findChild(path.substr(slash + 1));
  return nullptr;
}

bool shown(const std::string& path) {
  GameObject* g = findAny(path);
  return g && g->activeInHierarchy();
}

// A missing object, a missing Text or a label that doesn't start with a number gives INT_MAX,
// which plan() can never pick, as its `best` starts there and the comparison is strict.
int priceOf(const std::string& path) {
  GameObject* g = findAny(path);
  const Text* t = g ? g->GetComponent<Text>() : nullptr;
  try {
    return t ? std::stoi(t->text) : INT_MAX;
  } catch (...) {
    return INT_MAX;
  }
}

}  // namespace

// Has to be added first, as the popup covers PLAY. Only the accepting answer ends the walk; after
// declining, the rest of the plan goes on.
void MenuWalk::answerOffer(bool accept) {
  // A first launch offers the tutorial over the home screen.
  steps_.push_back({accept ? kOfferStart : kOfferDecline, "", kOffer, accept});
}

void MenuWalk::plan(int level, bool shop, bool parking) {
  steps_.clear();
  next_ = 0;
  // Level 0 is open without a saved key; for the others a missing key reads as 0 and blocks. The
  // steps are planned either way, so the caller has to ask blocked().
  blocked_ = level != 0 && Prefs::GetInt(parking ? keys::PLevel(level) : keys::Level(level), 0) != 1;
  accepted_ = false;
  bought_.clear();
  answerOffer(false);
  steps_.push_back({"Canvas/HomePanel/Play", ""});
  const Cat* cat = nullptr;
  int item = -1, best = INT_MAX;
  if (shop) {
    const int coins = Prefs::GetInt(keys::Coins, 0);
    for (const Cat& c : kCats)
      for (int k = 1; k < 5; ++k) {
        if (Prefs::GetInt(keys::Part(c.key, k), 0) == 1) continue;
        const int p = priceOf(fmt::format("{}/{}/Item{}/Price", kGarage, c.tab, k));
        // Equal prices keep the earlier find: with 100 coins and prices 120, 80 and 80, the first
        // 80 wins.
        if (p <= coins && p < best) best = p, cat = &c, item = k;
      }
  }
  if (cat) {
    bought_ = fmt::format("{} {} for {} coins", cat->key, item, best);
    steps_.push_back({"Canvas/BusInfoPanel/Garage", ""});
    steps_.push_back({fmt::format("{}/{}", kGarage, cat->button), fmt::format("{}/{}", kGarage, cat->tab)});
    steps_.push_back({fmt::format("{}/{}/Item{}", kGarage, cat->tab, item), fmt::format("{}/BuyProduct", kGarage)});
    steps_.push_back({fmt::format("{}/BuyProduct/Buy", kGarage), ""});
    steps_.push_back({fmt::format("{}/Next", kGarage), ""});
  } else {
    steps_.push_back({"Canvas/BusInfoPanel/Next", ""});
  }
 // The mode cards: career is the first, parking the second.
  const std::string card = parking ? "Level2" : "Level1";
  steps_.push_back({"Canvas/ModeSelectionPanel/ModeList/Content/" + card, "Canvas/controlSelectionPanel"});
  steps_.push_back({"Canvas/controlSelectionPanel/Touch", ""});
  steps_.push_back({"Canvas/controlSelectionPanel/Next", "Canvas/LevelSelectionPanel"});
  // Levels count from 0 and their buttons from 1, so level 0 presses "Level1".
  const std::string button = fmt::format("Canvas/LevelSelectionPanel/{}/Content/Level{}",
                                         parking ? "ParkingList" : "CareerList", level + 1);
  // PLAY has to wait for the Selected mark; while it doesn't show, the walk stays on this button.
  steps_.push_back({button, button + "/Selected"});
  steps_.push_back({"Canvas/LevelSelectionPanel/Play", ""});
}

void MenuWalk::planEvent() {
  steps_.clear();
  next_ = 0;
  blocked_ = false;
  accepted_ = false;
  bought_.clear();
  answerOffer(false);
  steps_.push_back({"Canvas/HomePanel/Play", ""});
  steps_.push_back({"Canvas/BusInfoPanel/Next", ""});
  // The event card is the third: the list is dragged left to bring it in.
  steps_.push_back({std::string(kDrag) + "Canvas/ModeSelectionPanel/ModeList", ""});
  steps_.push_back({"Canvas/ModeSelectionPanel/ModeList/Content/Level3", ""});
}

void MenuWalk::planTutorial() {
  steps_.clear();
  next_ = 0;
  blocked_ = false;
  accepted_ = false;
  bought_.clear();
  answerOffer(true);
  steps_.push_back({"Canvas/HomePanel/Play", ""});
  steps_.push_back({"Canvas/BusInfoPanel/Next", ""});
  // The tutorial card is the fourth: two drags bring it in.
  steps_.push_back({std::string(kDrag) + "Canvas/ModeSelectionPanel/ModeList", ""});
  steps_.push_back({std::string(kDrag) + "Canvas/ModeSelectionPanel/ModeList", ""});
  steps_.push_back({"Canvas/ModeSelectionPanel/ModeList/Content/Level4", ""});
}

bool MenuWalk::step(const Press& press) {
  if (next_ >= steps_.size()) return true;
  const Step& s = steps_[next_];
  if (!s.offer.empty()) {
    // The menu decides on the offer as it starts, under its loading cover.
    if (shown("Canvas/Loading")) return false;
    if (!shown(s.offer)) {
      ++next_;
      return next_ >= steps_.size();
    }
    if (press(s.press) && s.ends) {
      accepted_ = true;
      next_ = steps_.size();
      return true;
    }
    return false;
  }
  // Looked at before pressing, so a panel that is already open gets no further press.
  if (!s.until.empty() && shown(s.until)) {
    ++next_;
    return next_ >= steps_.size();
  }
  // With `until` set, a press alone doesn't advance; the check above does so on a later frame.
  if (press(s.press) && s.until.empty()) ++next_;
  return next_ >= steps_.size();
}

}  // namespace cb::autopilot
